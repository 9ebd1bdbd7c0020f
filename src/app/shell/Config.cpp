/*
 * Turns the INI settings into a configuration record and, as a separate step, into a window
 * rectangle. ReadConfigFile passes the placement numbers on unchecked, with kPlacementUnset
 * marking an absent edge, and PlaceWindow then fits them to the work area. Neither function keeps
 * state, so one result can be placed again on another work area.
 */
#include "app/shell/Config.h"

#include <algorithm>
#include <filesystem>

#include "common/reading/Readers.h"
#include "common/scripture/BibleRefs.h"

namespace vm {

TWindowPlacement PlaceWindow(const TConfiguredPlacement& configured, const TScreenRect& workArea) {
  // A width or height below one pixel is no size at all: the designed one is taken instead.
  int width = configured.Width >= 1 ? configured.Width : kDesignedWidth;
  int height = configured.Height >= 1 ? configured.Height : kDesignedHeight;
  std::int32_t left = configured.Left;
  std::int32_t top = configured.Top;
  // The cut must come before the clamp below, because std::clamp needs a lower bound no greater
  // than its upper one: once width fits, Right - width is at least Left. It also fills in an unset
  // Left, so a window too large in both directions counts as placed, not centred.
  if (workArea.Width() < width) {
    width = workArea.Width();
    left = workArea.Left;
  }
  if (workArea.Height() < height) {
    height = workArea.Height();
    top = workArea.Top;
  }
  TWindowPlacement placement;
  placement.Maximized = configured.StartMaximized;
  // One missing edge is enough to centre the window both ways; an edge that was given is then
  // dropped.
  if (left == kPlacementUnset || top == kPlacementUnset) {
    placement.Centered = true;
    left = workArea.Left + (workArea.Width() - width) / 2;
    top = workArea.Top + (workArea.Height() - height) / 2;
  } else {
    // A given edge keeps the whole window on the work area.
    left = std::clamp(left, workArea.Left, workArea.Right - width);
    // With a work area from 0 to 768 and a height of 482, a Top of 500 becomes 286.
    top = std::clamp(top, workArea.Top, workArea.Bottom - height);
  }
  placement.Bounds = {left, top, left + width, top + height};
  return placement;
}

TConfigResult ReadConfigFile(const TIniFile& ini, const std::string& helpDir,
                             const std::string& currentTitle, int currentWidth, int currentHeight) {
  constexpr std::string_view g = "General";
  TConfigResult result;
  TConfig& c = result.Config;
  // 1-3: texts, the book and the start location.
  c.Caption = ini.ReadString(g, "Caption", currentTitle);
  c.HomeCopyright = ini.ReadString(g, "HomeCopyright", "");
  c.BibleCopyright = ini.ReadString(g, "BibleCopyright", "");
  c.BookID = StrToBookID(ini.ReadString(g, "BookID", "0:0"));
  c.StartLoc = StrToVerseRef(ini.ReadString(g, "StartLoc", "Gen 1:1"));
  if (IsNotBibleBook(c.StartLoc)) c.StartLoc = MakeVerseRef(1, 1, 1);
  // 4-6: pages and the highlight colour.
  c.Intro = ini.ReadString(g, "Intro", "");
  c.About = ini.ReadString(g, "About", "");
  c.Help = ini.ReadString(g, "Help", "index.html");
  std::error_code error;
  // The two parts are joined as plain text, so helpDir must end in a separator. The error_code
  // overload gives false for a failed lookup instead of throwing.
  result.HelpContentsVisible = std::filesystem::is_regular_file(helpDir + c.Help, error);
  c.HighlightColor = ini.ReadString(g, "HighlightColor", "FFFF80");
  // 7: placement.
  TConfiguredPlacement& p = result.Placement;
  p.Width = ini.ReadInteger(g, "Width", currentWidth);
  p.Height = ini.ReadInteger(g, "Height", currentHeight);
  p.Left = ini.ReadInteger(g, "Left", kPlacementUnset);
  p.Top = ini.ReadInteger(g, "Top", kPlacementUnset);
  p.StartMaximized = ini.ReadBool(g, "StartMaximized", false);
  // 8-9: display defaults and the about box.
  c.RedWordsDefault = ini.ReadBool(g, "RedWordsDefault", true);
  c.ParagraphFormatDefault = ini.ReadBool(g, "ParagraphFormatDefault", true);
  c.HideRedWordsButton = ini.ReadBool(g, "HideRedWordsButton", false);
  c.RememberReader = ini.ReadBool(g, "RememberReader", false);
  c.AboutBoxWidth = ini.ReadInteger("AboutBox", "Width", 0);
  c.AboutBoxHeight = ini.ReadInteger("AboutBox", "Height", 0);
  return result;
}

std::string ConfigFileName(const std::string& programPath) {
  return ChangeFileExt(programPath, ".ini");
}

}  // namespace vm
