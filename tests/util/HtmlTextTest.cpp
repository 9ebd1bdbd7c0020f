#include <gtest/gtest.h>

#include "common/util/HtmlText.h"

namespace vm {
namespace {

TEST(Anchors, Texts) {
  EXPECT_EQ(PositionAnchorName(1234), "es1234");
  EXPECT_EQ(PositionAnchor(1234), "<a name=\"essm\" id=\"es1234\"></a>");
  EXPECT_EQ(PositionAnchor(0), "<a name=\"essm\" id=\"es0\"></a>");
  EXPECT_EQ(HitAnchorName(1234, 5), "1234x5");
  EXPECT_EQ(HitAnchor(1234, 5), "<a id=essa name=1234x5></a>");
}

TEST(Anchors, AppendFormsMatchTheStringForms) {
  TFastAppendString out;
  AppendPositionAnchor(out, -1);
  AppendHitAnchor(out, 2147483647, 0);
  EXPECT_EQ(out.View(), PositionAnchor(-1) + HitAnchor(2147483647, 0));
}

TEST(SkipToVisibleText, StopsAtTheFirstVisibleCharacter) {
  // Blanks and tags are skipped, and an unclosed tag swallows the rest. A complete &nbsp; in any
  // letter case counts as visible, but any other & is stepped over alone, so "&amp;x" stops at
  // "amp;x".
  struct Case {
    const char* text;
    bool stopped;
    const char* rest;  // where p stops
  } cases[] = {
      {"  <b> </b>&nbsp;x", true, "&nbsp;x"},
      {"<p>&amp;x", true, "amp;x"},
      {"\t\r\n x", true, "x"},
      {"<i>&NbSp;", true, "&NbSp;"},
      {"&&nbsp;", true, "&nbsp;"},
      {"&nbsp", true, "nbsp"},  // not a complete &nbsp;: the & is stepped over
      {"word", true, "word"},
      {"", false, ""},
      {"  <br/> ", false, ""},
      {"<b unclosed tag", false, ""},
      {" &", false, ""},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    const char* p = text.c_str();
    EXPECT_EQ(SkipToVisibleText(p), c.stopped) << c.text;
    EXPECT_STREQ(p, c.rest) << c.text;

    const char* q = text.data();
    EXPECT_EQ(SkipToVisibleText(q, text.data() + text.size()), c.stopped) << c.text;
    // Both scans run over the same unchanged string buffer, so the pointers themselves can be
    // compared.
    EXPECT_EQ(q, p) << c.text;
  }
}

TEST(SkipToVisibleText, BoundedFormNeverReadsPastTheEnd) {
  // No terminating zero after the range: the unclosed tag and the partial &nbsp; must stop at end.
  const char text[] = {' ', '<', 'b', '&', 'n', 'b', 's', 'p'};
  const char* p = text;
  EXPECT_FALSE(SkipToVisibleText(p, text + 3));
  EXPECT_EQ(p, text + 3);
  p = text + 3;
  EXPECT_TRUE(SkipToVisibleText(p, text + 6));  // "&nb" then end: & stepped over, stops at n
  EXPECT_EQ(p, text + 4);
  p = text + 2;
  EXPECT_FALSE(SkipToVisibleText(p, text + 2));
}

}  // namespace
}  // namespace vm
