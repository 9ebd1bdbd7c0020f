// The configuration record of the reader, read once from the INI file beside the program, and
// the window placement it asks for, computed against the desktop work area.
#pragma once

#include <cstdint>
#include <string>

#include "common/scripture/BibleUtils.h"
#include "common/locations/PickerModel.h"
#include "common/util/BookTypes.h"
#include "common/util/IniFiles.h"

namespace vm {

// The application title and the window's designed caption.
inline constexpr const char* kAppTitle = "Reader by Quenwick";
// The main window's designed outer size.
inline constexpr int kDesignedWidth = 638;
inline constexpr int kDesignedHeight = 482;
// Left or Top absent from the configuration.
inline constexpr std::int32_t kPlacementUnset = 2147483647;

// The configuration settings; filled by ReadConfig, read-only afterwards.
struct TConfig {
  std::string Caption = kAppTitle;
  TBookID BookID{0, 0};
  TVerseRef StartLoc = 0;
  std::string Intro;
  std::string About;
  std::string Help = "index.html";
  std::string HighlightColor = "FFFF80";
  bool HideRedWordsButton = false;
  bool RedWordsDefault = true;
  bool ParagraphFormatDefault = true;
  std::int32_t AboutBoxWidth = 0;
  std::int32_t AboutBoxHeight = 0;
  std::string HomeCopyright;
  std::string BibleCopyright;
  // [General] RememberReader: the place, the display options and bookmarks are kept per user in
  // the XDG folders (absent or 0: every run starts from the configuration, nothing is written).
  bool RememberReader = false;
};

// Where the window goes. Left and Top hold kPlacementUnset when the configuration gave none.
struct TConfiguredPlacement {
  std::int32_t Width = kDesignedWidth;
  std::int32_t Height = kDesignedHeight;
  std::int32_t Left = kPlacementUnset;
  std::int32_t Top = kPlacementUnset;
  bool StartMaximized = false;
};

// The placement to apply: the window's outer rectangle, whether it was centred, and whether it
// starts maximised (the rectangle is then its restored size).
struct TWindowPlacement {
  TScreenRect Bounds;
  bool Centered = false;
  bool Maximized = false;
  friend bool operator==(const TWindowPlacement&, const TWindowPlacement&) = default;
};

// Fits the configured placement to `workArea` (the screen without panels): a width or height
// below 1 gives the designed one, a size larger than the work area is cut to it and its left
// (top) edge moves to the work area's edge; with Left or Top unset the window is centred in the
// work area, else moved as little as keeps it wholly on the work area.
TWindowPlacement PlaceWindow(const TConfiguredPlacement& configured, const TScreenRect& workArea);

// What reading the configuration gives besides Config.
struct TConfigResult {
  TConfig Config;
  TConfiguredPlacement Placement;
  // Help > Contents is shown: the file helpDir + Config.Help exists.
  bool HelpContentsVisible = false;
};

// Steps 1-9 of reading the configuration from `ini`: Caption defaults to `currentTitle`, Width
// and Height to `currentWidth` x `currentHeight`; an unknown StartLoc book gives Genesis 1:1.
TConfigResult ReadConfigFile(const TIniFile& ini, const std::string& helpDir,
                             const std::string& currentTitle, int currentWidth, int currentHeight);

// The INI file of a program: its path with the extension replaced by ".ini"
// ("/opt/r/vellumark-reader" -> "/opt/r/vellumark-reader.ini").
std::string ConfigFileName(const std::string& programPath);

}  // namespace vm
