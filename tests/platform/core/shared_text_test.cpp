/*
 * Checks that SharedText values holding equal characters give out the same stored string, whatever
 * they were built from, and that assigning to one changes neither its former equals nor the value
 * it was copied from.
 */
#include "platform/core/shared_text.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/ui_text.hpp"
#include "tests/support/fixture.hpp"

namespace {

using platform::SharedText;

TEST(SharedText, EqualTextsShareOneCopyAndEveryAssignmentTakesItsOwnValue) {
    // Joined at run time, so its characters do not sit in the literal's own storage.
    const std::string built = std::string("sph") + "ere";
    SharedText a = "sphere", b(built), c;
    EXPECT_EQ(&a.str(), &b.str());
    EXPECT_TRUE(a == b);
    EXPECT_EQ(c.str(), "");
    c = "box";
    EXPECT_EQ(c.str(), "box");
    EXPECT_FALSE(c == a);
    c = built;
    EXPECT_TRUE(c == a);
    EXPECT_EQ(&c.str(), &a.str());
    a = std::string_view("figure");
    EXPECT_EQ(a.str(), "figure");
    EXPECT_EQ(b.str(), "sphere");  // the others keep theirs
    const std::string& as_text = b;
    EXPECT_EQ(as_text, "sphere");
}

}  // namespace
