// What Copy puts on the clipboard: the reference of the copied verses and the texts around it,
// and the reference the window gives for a selection in the page on show.
#include <gtest/gtest.h>

#include "support/ShellFixtures.h"
#include "app/shell/CopyText.h"

namespace vm {
namespace {

using test::Ref;

TEST(CopyText, ReferenceNamesTheVersesAndTheBook) {
  struct Case {
    TBibleRange range;
    const char* shortName;
    const char* reference;
  } cases[] = {
      {{Ref(43, 3, 16), Ref(43, 3, 17)}, "KJV", "John 3:16-17 (KJV)"},
      {{Ref(43, 3, 16), 0}, "KJV", "John 3:16 (KJV)"},
      {{Ref(43, 3, 36), Ref(43, 4, 2)}, "WEB", "John 3:36-4:2 (WEB)"},
      {{Ref(39, 4, 6), Ref(40, 1, 1)}, "KJV", "Malachi 4:6-Matthew 1:1 (KJV)"},
      {{Ref(19, 23, 1), 0}, "", "Psalms 23:1"},
      {{0, 0}, "KJV", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CopyReference(c.range, c.shortName), c.reference);
}

TEST(CopyText, TheReferenceFollowsTheTextAndTheMarkup) {
  const TCopiedText copied =
      ComposeCopiedText("16 For God so loved the world\n17 For God sent \n",
                        "<sup>16</sup> For God &amp; <b>", "John 3:16-17 (K&J)");
  EXPECT_EQ(copied.Plain, "16 For God so loved the world\n17 For God sent\nJohn 3:16-17 (K&J)");
  EXPECT_EQ(copied.Html, "<sup>16</sup> For God &amp; <b><p>John 3:16-17 (K&amp;J)</p>");
  const TCopiedText plain = ComposeCopiedText("Welcome \n", "<p>Welcome</p>", "");
  EXPECT_EQ(plain.Plain, "Welcome \n") << "no reference: the selection as it is";
  EXPECT_EQ(plain.Html, "<p>Welcome</p>");
}

using CopySelectionTest = test::TShellFixture;

TEST_F(CopySelectionTest, ReferenceOfASelectionInTheChapterOnShow) {
  Start(test::kStandardIni);
  Drain();  // the welcome page
  EXPECT_EQ(logic_->SelectionReference(19, 20), "") << "no book open, no chapter page";
  Type("jn 3:16");
  // John 3:16 and 3:17 are positions 19 and 20; the test Bible has no short name.
  EXPECT_EQ(logic_->SelectionReference(19, 20), "John 3:16-17 (Test Bible)");
  EXPECT_EQ(logic_->SelectionReference(19, 19), "John 3:16 (Test Bible)");
  EXPECT_EQ(logic_->SelectionReference(-1, 20), "");
  EXPECT_EQ(logic_->SelectionReference(20, 19), "");
  logic_->HomeButtonClick();
  Drain();
  EXPECT_EQ(logic_->SelectionReference(19, 20), "") << "the welcome page is no chapter page";
}

}  // namespace
}  // namespace vm
