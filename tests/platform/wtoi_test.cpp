/*
 * Checks the conversion of text to int: leading white space and one sign are accepted, digits
 * count up to the first other character, and a value out of range stops at INT_MAX or INT_MIN.
 */
#include <climits>
#include <gtest/gtest.h>

#include "platform/wtoi.h"

TEST(Wtoi, FollowsTheCRuntimeRule)
{
    // Without a digit right after the optional sign the result is 0, as for "--1" and "- 1".
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {"+", 0},
        {"0", 0},
        {"42", 42},
        {"007", 7},
        {"  \t\n 12", 12},
        {"+15", 15},
        {"-15", -15},
        {"12abc", 12},
        {"1 2", 1},
        {"--1", 0},
        {"- 1", 0},
        {"2026 ", 2026},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"99999999999999999999", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-99999999999999999999", INT_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, platform::wtoi(wxString::FromUTF8(c.text))) << "input: '" << c.text << "'";
}

TEST(Wtoi, StopsAtNonAsciiDigits)
{
    // Arabic-Indic digit five is a digit for Unicode but not for the C rule.
    EXPECT_EQ(1, platform::wtoi(wxString::FromUTF8("1\xd9\xa5")));
}
