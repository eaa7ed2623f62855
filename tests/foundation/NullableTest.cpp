/*
 * Checks Nullable: an empty value equals only another empty one, reading it throws an Exception
 * with a fixed message and leaves it empty, and assignment and Clear switch it between full and
 * empty.
 */
#include "foundation/Nullable.h"

#include <gtest/gtest.h>

#include <string>

TEST(Nullable, EqualityTreatsEmptyAsItsOwnValue)
{
    Nullable<int> a, b, zero(0), one(1);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == zero);
    EXPECT_FALSE(zero == a);
    EXPECT_TRUE(zero == Nullable<int>(0));
    EXPECT_FALSE(zero == one);
}

TEST(Nullable, ReadingEmptyRaisesAndLeavesItEmpty)
{
    Nullable<std::string> s;
    try {
        s.Value();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Read null Nullable");
    }
    EXPECT_FALSE(s.HasValue());
    s = std::string("x");
    EXPECT_EQ(s.Value(), "x");
    s.Clear();
    EXPECT_FALSE(s.HasValue());
}
