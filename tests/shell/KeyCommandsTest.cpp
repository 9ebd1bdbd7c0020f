/*
 * Checks how a key and its modifiers become a window command, and how a mark command becomes a
 * colour number. One table feeds FrameKeyCommand every pair and compares the command. The
 * modifiers have to match exactly, and a pair without a command gives fcNone. MarkCommandColour is
 * then asked about the mark commands and about one that is no mark.
 */
#include <gtest/gtest.h>

#include "app/shell/KeyCommands.h"

namespace vm {
namespace {

// Letters work in either case. Enlarging accepts "=" with or without Shift, since "+" shares that
// key on many keyboards; "-" with Shift gives nothing. An extra modifier turns a known key into
// fcNone.
TEST(KeyCommands, EveryKeyOfTheWindow) {
  struct Case {
    int key, modifiers;
    TFrameCommand command;
  } cases[] = {
      {kcLeft, kmAlt, fcBack},
      {kcRight, kmAlt, fcForward},
      {kcHome, kmAlt, fcHome},
      {kcPageUp, kmControl, fcPrevChapter},
      {kcPageDown, kmControl, fcNextChapter},
      {'L', kmControl, fcFocusNavigator},
      {'l', kmControl, fcFocusNavigator},
      {'C', kmControl, fcCopy},
      {'A', kmControl, fcSelectAll},
      {kcF1, kmNone, fcHelpContents},
      {'Q', kmControl, fcExit},
      {'X', kmAlt, fcExit},
      {'F', kmControl, fcFocusSearch},
      {kcF3, kmNone, fcNextHit},
      {kcF3, kmShift, fcPrevHit},
      {'+', kmControl, fcTextLarger},
      {'=', kmControl, fcTextLarger},
      {'=', kmControl | kmShift, fcTextLarger},
      {kcKeypadAdd, kmControl, fcTextLarger},
      {'-', kmControl, fcTextSmaller},
      {kcKeypadSubtract, kmControl, fcTextSmaller},
      {'0', kmControl, fcTextMedium},
      {kcKeypad0, kmControl, fcTextMedium},
      {'D', kmControl, fcAddBookmark},
      {'d', kmControl, fcAddBookmark},
      {'P', kmControl, fcPrint},
      {'p', kmControl, fcPrint},
      {'P', kmControl | kmShift, fcNone},
      {kcLeft, kmAlt | kmShift, fcBackList},
      {kcRight, kmAlt | kmShift, fcForwardList},
      {'1', kmControl, fcMarkColour1},
      {'3', kmControl, fcMarkColour3},
      {'5', kmControl, fcMarkColour5},
      {kcDelete, kmControl, fcMarkNone},
      {'N', kmControl, fcNote},
      // Keys the page keeps for itself, and near misses.
      {kcHome, kmNone, fcNone},
      {kcPageDown, kmNone, fcNone},
      {kcPageDown, kmControl | kmShift, fcNone},
      {kcLeft, kmNone, fcNone},
      {kcLeft, kmControl | kmShift, fcNone},
      {'Q', kmNone, fcNone},
      {'Q', kmControl | kmAlt, fcNone},
      {'-', kmControl | kmShift, fcNone},
      {kcF1, kmShift, fcNone},
      {'D', kmAlt, fcNone},
      {'D', kmControl | kmShift, fcNone},
      {'6', kmControl, fcNone},
      {'1', kmNone, fcNone},
      {'1', kmControl | kmShift, fcNone},
      {kcDelete, kmNone, fcNone},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FrameKeyCommand(c.key, c.modifiers), c.command) << c.key << " " << c.modifiers;
  // The colour each mark key gives.
  EXPECT_EQ(MarkCommandColour(fcMarkColour1), 1);
  // The colour is the digit of the key.
  EXPECT_EQ(MarkCommandColour(fcMarkColour5), 5);
  EXPECT_EQ(MarkCommandColour(fcMarkNone), 0);
  // -1 means "no mark command". It has to differ from 0, which is the valid answer for removing a
  // mark.
  EXPECT_EQ(MarkCommandColour(fcTextMedium), -1);
}

}  // namespace
}  // namespace vm
