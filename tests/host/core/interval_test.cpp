/*
 * Fixes the rules for time intervals: both ends belong to the interval, an empty result is NEVER
 * itself, and adding a time widens just far enough to hold it.
 */
#include <sdk/interval.h>

#include <gtest/gtest.h>

namespace {

TEST(Interval, ForeverAndNeverHaveTheHostsExactBounds) {
    EXPECT_EQ(static_cast<std::uint32_t>(FOREVER.Start()), 0x80000000u);
    EXPECT_EQ(static_cast<std::uint32_t>(FOREVER.End()), 0x7FFFFFFFu);
    EXPECT_EQ(static_cast<std::uint32_t>(NEVER.Start()), 0x80000000u);
    // Both bounds of NEVER are the lowest time, so its end does not lie before its start. A test
    // for emptiness has to know this pair of values.
    EXPECT_EQ(static_cast<std::uint32_t>(NEVER.End()), 0x80000000u);
    EXPECT_TRUE(FOREVER.IsInfinite());
    EXPECT_TRUE(NEVER.Empty());
    EXPECT_TRUE(Interval().Empty());
    Interval i(3, 9);
    i.SetInfinite();
    EXPECT_EQ(i, FOREVER);
    i.SetEmpty();
    EXPECT_EQ(i, NEVER);
}

TEST(Interval, Intersection) {
    struct Case {
        Interval a, b, expected;
    };
    // Intervals that touch share one time: 0..10 and 10..20 give 10..10. With 11..20 nothing is
    // shared, and the answer must be NEVER, not a reversed 11..10.
    const Case cases[] = {
        {FOREVER, Interval(10, 20), Interval(10, 20)},
        {Interval(0, 100), Interval(50, 200), Interval(50, 100)},
        {Interval(0, 10), Interval(10, 20), Interval(10, 10)},
        {Interval(0, 10), Interval(11, 20), NEVER},
        {NEVER, FOREVER, NEVER},
        {FOREVER, NEVER, NEVER},
        {Interval(TIME_NegInfinity, 5), Interval(5, TIME_PosInfinity), Interval(5, 5)},
        {Interval(-30, -10), Interval(-20, 0), Interval(-20, -10)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a & c.b, c.expected)
            << c.a.Start() << ".." << c.a.End() << " & " << c.b.Start() << ".." << c.b.End();
        EXPECT_EQ(c.b & c.a, c.expected) << "intersection is symmetric";
        Interval v = c.a;
        v &= c.b;
        EXPECT_EQ(v, c.expected);
    }
}

TEST(Interval, MembershipAndWidening) {
    Interval i(5, 5);
    EXPECT_TRUE(i.InInterval(5));
    EXPECT_FALSE(i.InInterval(6));
    EXPECT_FALSE(NEVER.InInterval(TIME_NegInfinity))
        << "the empty interval holds no time, not even its bound";
    EXPECT_TRUE(FOREVER.InInterval(TIME_NegInfinity));
    EXPECT_TRUE(FOREVER.InInterval(Interval(0, 10)));
    EXPECT_FALSE(Interval(0, 10).InInterval(Interval(5, 11)));
    Interval w;
    w += 7;
    // The first time added to an empty interval sets both ends. Stretching from the old bounds
    // would have made it start at the lowest time.
    EXPECT_EQ(w, Interval(7, 7));
    w += -3;
    w += 12;
    EXPECT_EQ(w, Interval(-3, 12));
}

}  // namespace
