/*
 * Checks that a failed VM_ASSERT throws an exception with the message, unit and line, and that
 * UnitOfFile reduces a source path to its unit name.
 */
#include <gtest/gtest.h>

#include "common/util/Assertions.h"

namespace vm {
namespace {

TEST(Assertions, MessageCitesUnitAndLine) {
  try {
    VM_ASSERT(1 + 1 == 3, "Book out of range");
    FAIL() << "no exception";
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.Message(), "Book out of range");
    EXPECT_EQ(e.Unit(), "tests/util/AssertionsTest");
    // The line is taken from the exception itself, so moving the assertion within the file does
    // not break the test.
    EXPECT_EQ(std::string(e.what()), "Book out of range (tests/util/AssertionsTest, line " +
                                         std::to_string(e.Line()) + ")");
  }
}

TEST(Assertions, UnitOfFileStripsPrefixAndExtension) {
  EXPECT_EQ(UnitOfFile("common/util/Arrays.cpp"), "common/util/Arrays");
  EXPECT_EQ(UnitOfFile("x/y/src/common/reading/Readers.cpp"), "common/reading/Readers");
  EXPECT_EQ(UnitOfFile("app/library/Sets"), "app/library/Sets");
}

}  // namespace
}  // namespace vm
