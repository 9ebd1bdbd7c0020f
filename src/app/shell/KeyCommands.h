// The window's keys as commands: which key with which modifiers asks the window for what. Pure:
// the key codes are the window's own, so the rule is tested without a toolkit; the wx frame
// translates its key events into them.
//
//   FrameKeyCommand(kcLeft, kmAlt) -> fcBack;  FrameKeyCommand('Q', kmControl) -> fcExit
#pragma once

namespace vm {

// What a key pressed anywhere in the window asks of it.
enum TFrameCommand {
  fcNone,
  fcBack,
  fcForward,
  fcFocusNavigator,
  fcHelpContents,
  fcExit,
  fcTextLarger,
  fcTextSmaller,
  fcTextMedium,
  fcHome,
  fcPrevChapter,
  fcNextChapter,
  fcCopy,
  fcSelectAll,
  fcFocusSearch,
  fcNextHit,
  fcPrevHit,
  fcAddBookmark,
  fcBackList,
  fcForwardList,
  // The selection or the verse under the pointer gets highlight colour 1..5, or loses it.
  fcMarkColour1,
  fcMarkColour2,
  fcMarkColour3,
  fcMarkColour4,
  fcMarkColour5,
  fcMarkNone,
  // The note on the selection or the verse under the pointer, in the editor.
  fcNote,
  fcPrint
};

// The colour a mark command gives (1..5, 0 for fcMarkNone); -1 for other commands.
int MarkCommandColour(TFrameCommand command);

// Key codes: a letter is its upper-case ASCII code ('A'..'Z'), a digit and "+", "-", "=" their
// ASCII codes; the keys below stand for themselves and their keypad twins alike.
enum TKeyCode : int {
  kcNone = 0,
  kcLeft = 0x10000,
  kcRight,
  kcHome,
  kcPageUp,
  kcPageDown,
  kcF1,
  kcF3,
  kcKeypadAdd,
  kcKeypadSubtract,
  kcKeypad0,
  kcDelete,
};

// Modifier bits.
enum TKeyModifier : int { kmNone = 0, kmAlt = 1, kmControl = 2, kmShift = 4 };

// Alt+Left back, Alt+Right forward, Alt+Home the welcome page, Ctrl+Page Up / Ctrl+Page Down the
// previous / next chapter, Ctrl+L the navigator, Ctrl+C copy, Ctrl+A select all, F1 help contents,
// Ctrl+Q and Alt+X exit, Ctrl+Plus (also Ctrl+= and Ctrl+Shift+=) / Ctrl+Minus / Ctrl+0 the text
// size (keypad keys too), Ctrl+F the search box, F3 and Shift+F3 the next and previous search
// result, Ctrl+D a bookmark, Alt+Shift+Left / Alt+Shift+Right the lists of places of Back and
// Forward, Ctrl+1 to Ctrl+5 a highlight colour and Ctrl+Delete no highlight, Ctrl+N a note;
// fcNone for every other key. `modifiers` is a combination of TKeyModifier bits.
TFrameCommand FrameKeyCommand(int key, int modifiers);

}  // namespace vm
