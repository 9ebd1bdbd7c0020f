/*
 * Turns a key press into a window command by searching one constant table, and a highlighting
 * command into its colour number. The two functions keep no state and can be called in any order;
 * Ctrl+3 gives fcMarkColour3 in the first, and the second makes that 3.
 */
#include "app/shell/KeyCommands.h"

namespace vm {

namespace {

struct TKeyBinding {
  int Key;
  // The whole set of bits, compared for equality: Ctrl+Shift+C finds nothing although Ctrl+C is
  // bound.
  int Modifiers;
  TFrameCommand Command;
};

// "+" is Shift+= on many layouts, so Ctrl+= and Ctrl+Shift+= enlarge the text too.
constexpr TKeyBinding kBindings[] = {
    {kcLeft, kmAlt, fcBack},
    {kcRight, kmAlt, fcForward},
    {'X', kmAlt, fcExit},
    {kcHome, kmAlt, fcHome},
    {'F', kmControl, fcFocusSearch},
    {'L', kmControl, fcFocusNavigator},
    {'Q', kmControl, fcExit},
    {'C', kmControl, fcCopy},
    {'A', kmControl, fcSelectAll},
    {'D', kmControl, fcAddBookmark},
    {'P', kmControl, fcPrint},
    {kcLeft, kmAlt | kmShift, fcBackList},
    {kcRight, kmAlt | kmShift, fcForwardList},
    {kcPageUp, kmControl, fcPrevChapter},
    {kcPageDown, kmControl, fcNextChapter},
    {'-', kmControl, fcTextSmaller},
    {kcKeypadSubtract, kmControl, fcTextSmaller},
    {'0', kmControl, fcTextMedium},
    {kcKeypad0, kmControl, fcTextMedium},
    {'+', kmControl, fcTextLarger},
    {'=', kmControl, fcTextLarger},
    {kcKeypadAdd, kmControl, fcTextLarger},
    {'+', kmControl | kmShift, fcTextLarger},
    {'=', kmControl | kmShift, fcTextLarger},
    {kcKeypadAdd, kmControl | kmShift, fcTextLarger},
    {kcF1, kmNone, fcHelpContents},
    {kcF3, kmNone, fcNextHit},
    {kcF3, kmShift, fcPrevHit},
    {'N', kmControl, fcNote},
    {'1', kmControl, fcMarkColour1},
    {'2', kmControl, fcMarkColour2},
    {'3', kmControl, fcMarkColour3},
    {'4', kmControl, fcMarkColour4},
    {'5', kmControl, fcMarkColour5},
    {kcDelete, kmControl, fcMarkNone},
};

}  // namespace

TFrameCommand FrameKeyCommand(int key, int modifiers) {
  // Letters are bound in upper case only, so 'q' (113) becomes 'Q' (81); the kc codes start at
  // 0x10000, outside this range.
  if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
  // The first match wins, so a second row with the same key and modifiers would have no effect.
  for (const TKeyBinding& binding : kBindings)
    if (binding.Key == key && binding.Modifiers == modifiers) return binding.Command;
  return fcNone;
}

int MarkCommandColour(TFrameCommand command) {
  if (command == fcMarkNone) return 0;
  // Relies on the five colour commands standing consecutively and in order in TFrameCommand.
  if (command >= fcMarkColour1 && command <= fcMarkColour5) return command - fcMarkColour1 + 1;
  return -1;
}

}  // namespace vm
