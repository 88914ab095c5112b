/*
 * Runs the DROX_CHECK macros on passing and failing input. A failing check must end the process
 * and print the condition as written, and comparisons must add both operand values. Passing checks
 * run in the test process itself, so one that fired wrongly would end the whole run.
 */
#include <hostapp/check/check.h>

#include <gtest/gtest.h>

#include <type_traits>

namespace {

enum class Kind { A, B };

TEST(Check, FailureNamesTheConditionAndBothValues) {
    const int limit = 5;
    // The pattern is a regular expression, so the printed parentheses need escaping.
    EXPECT_DEATH(DROX_CHECK_LT(limit, 2),
                 "check_test.cpp:.*: check failed: limit < 2 \\(5 vs 2\\)");
    // Characters and enumerators show as numbers.
    const unsigned char byte = 65;
    EXPECT_DEATH(DROX_CHECK_EQ(byte, 66), "byte == 66 \\(65 vs 66\\)");
    EXPECT_DEATH(DROX_CHECK_NE(Kind::B, Kind::B), "Kind::B != Kind::B \\(1 vs 1\\)");
    EXPECT_DEATH(DROX_CHECK(std::is_same_v<int, Kind>), "check failed: std::is_same_v<int, Kind>");
}

// Each comparison holds up to its edge and stops the program just past it.
TEST(Check, EachComparisonHoldsUpToItsEdge) {
    const int three = 3, four = 4;
    DROX_CHECK_EQ(three, 3);
    DROX_CHECK_NE(three, four);
    DROX_CHECK_LT(three, four);
    DROX_CHECK_LE(three, 3);
    DROX_CHECK_GT(four, three);
    DROX_CHECK_GE(three, 3);
    EXPECT_DEATH(DROX_CHECK_LT(three, 3), "three < 3");
    EXPECT_DEATH(DROX_CHECK_LE(four, three), "four <= three");
    EXPECT_DEATH(DROX_CHECK_GT(three, 3), "three > 3");
    EXPECT_DEATH(DROX_CHECK_GE(three, four), "three >= four");
}

TEST(Check, DebugChecksEvaluateTheirConditionOnlyWhereOn) {
    int evaluated = 0;
    // With debug checks on, both increments run and leave 2; otherwise neither operand is
    // evaluated.
    DROX_DCHECK(++evaluated > 0);
    DROX_DCHECK_GE(++evaluated, 0);
    EXPECT_EQ(evaluated, drox::check::kDebugChecks ? 2 : 0);
}

}  // namespace
