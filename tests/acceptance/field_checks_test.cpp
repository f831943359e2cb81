/*
 * Checks the rules for single field values, such as numbers, letters, dates and times, and the
 * measuring and ordering of strings by UTF-16 code units. Tables pair inputs with expected results
 * and pick values on either side of a limit. Empty strings recur because the checks differ on
 * them: a whole-number or capital-letter check accepts one, a date or time check does not.
 */
#include <gtest/gtest.h>

#include "acceptance/FieldChecks.h"
#include "acceptance/Utf16.h"
#include "support/acceptance_fixture.h"

using namespace acceptance;
using acceptance_testing::DateText;

namespace {

// Stops at the first NUL, so the text with an embedded NUL is built with an explicit length
// instead.
wxString U(const wchar_t* text) { return wxString(text); }

TEST(FieldChecks, IsNumeric)
{
    struct Case {
        wxString value;
        int decimals;
        bool allowSign;
        bool expected;
    };
    // With 2 decimals the value needs a point and exactly two digits after it, though nothing need
    // stand before it: ".25" passes, "12.5" and "1250" fail. An empty value passes with 0 decimals
    // but not with 2, where IsNumericOrEmpty accepts it.
    const Case cases[] = {
        {"", 0, false, true},          {"0123", 0, false, true},     {"12a", 0, false, false},
        {"+12", 0, false, false},      {"-12", 0, false, false},     {"+12", 0, true, true},
        {"-12", 0, true, true},        {"1.5", 0, false, false},     {".25", 2, false, true},
        {"12.50", 2, false, true},     {"12.5", 2, false, false},    {"12.505", 2, false, false},
        {"1..5", 2, false, false},     {"1250", 2, false, false},    {"", 2, false, false},
        {"1a.25", 2, false, false},    {"-1.25", 2, true, true},     {" 12", 0, false, false},
        {U(L"\u0661\u0662"), 0, false, false},  // Arabic-Indic digits are not digits here
        {U(L"\uFF11"), 0, false, false},        // nor are full-width ones
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsNumeric(c.value, c.decimals, c.allowSign), c.expected)
            << "'" << c.value << "' decimals " << c.decimals << " sign " << c.allowSign;

    EXPECT_TRUE(IsNumericOrEmpty("", 2, false));
    EXPECT_TRUE(IsNumericOrEmpty("3.14", 2, false));
    EXPECT_FALSE(IsNumericOrEmpty("3.1", 2, false));
}

TEST(FieldChecks, LetterClasses)
{
    EXPECT_TRUE(IsUpperAlpha(""));
    EXPECT_TRUE(IsUpperAlpha("TO"));
    EXPECT_FALSE(IsUpperAlpha("To"));
    EXPECT_FALSE(IsUpperAlpha("T1"));
    EXPECT_FALSE(IsUpperAlpha(U(L"\u00C8")));  // È is no capital of the format

    EXPECT_TRUE(IsYesNoString(""));
    EXPECT_TRUE(IsYesNoString("S"));
    EXPECT_TRUE(IsYesNoString("SN"));
    EXPECT_FALSE(IsYesNoString("s"));
    EXPECT_FALSE(IsYesNoString("Y"));

    for (const char* outcome : {"R", "A", "I", "E"}) {
        EXPECT_TRUE(IsVisualOutcome(outcome, false)) << outcome;
        EXPECT_TRUE(IsVisualOutcome(outcome, true)) << outcome;
    }
    // For an empty value the flag decides: false accepts it, true refuses it.
    EXPECT_TRUE(IsVisualOutcome("", false));
    EXPECT_FALSE(IsVisualOutcome("", true));
    for (const char* bad : {"r", "RR", " R", "X", "R "})
        EXPECT_FALSE(IsVisualOutcome(bad, false)) << "'" << bad << "'";
}

TEST(FieldChecks, ControlCharactersAtTheEdgesOfTheirRanges)
{
    struct Case {
        wxString text;
        bool expected;
    };
    // The rows sit on both sides of each limit: 0x1F counts and 0x20 does not, "~" (0x7E) does not
    // and 0x7F does, 0x9F does and 0xA0 does not.
    const Case cases[] = {
        {"", false},
        {"ROSSI MARIO", false},
        {U(L"N\u00C0RDI \u00E8 \u20AC ~"), false},  // letters, the euro sign, the last of ASCII
        {wxString(L"A\0B", 3), true},
        {"A\tB", true},
        {"A\rB", true},
        {"A\nB", true},
        {"ABC\x1F", true},
        {"\x1E", true},
        {U(L" "), false},  // 0x20
        {U(L"\x7F"), true},
        {U(L"\x80"), true},
        {U(L"\x9F"), true},
        {U(L"\xA0"), false},  // no-break space
        {U(L"\u2028"), false},
    };
    for (const Case& c : cases) {
        std::string codes;
        // Control characters would be unreadable in a failure message, so code points are printed:
        // "A\tB" shows as U+0041 U+0009 U+0042.
        for (wxUniChar ch : c.text)
            codes += wxString::Format(" U+%04X", static_cast<unsigned>(ch.GetValue()))
                         .ToStdString();
        EXPECT_EQ(HasControlCharacter(c.text), c.expected) << codes;
    }
}

TEST(FieldChecks, IsValidDate)
{
    struct Case {
        const char* value;
        bool expected;
    };
    // Day, month and year in eight characters, years 1900 to 2100. 29 February exists in 2000,
    // which 400 divides, but not in 1900 or 2100, which only 100 divides.
    const Case cases[] = {
        {"01012020", true},  {"29022000", true},  {"29021900", false}, {"29022100", false},
        {"29022024", true},  {"29022023", false}, {"31042021", false}, {"30042021", true},
        {"31122100", true},  {"01011900", true},  {"00012020", false}, {"01132020", false},
        {"01002020", false}, {"01011899", false}, {"01012101", false}, {"0101202", false},
        {"010120200", false}, {"", false},        {"0a012020", false}, {"01 12020", false},
        {"+1012020", true},  // the sign passes the number test and reads as day 1
        {"+0012020", false}, {"-1012020", false}, {"32012020", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidDate(c.value), c.expected) << c.value;
    // Spells 01012020 in Arabic-Indic digits, so length and date fit and only the kind of digit is
    // wrong.
    EXPECT_FALSE(IsValidDate(U(L"\u0660\u0661\u0660\u0661\u0662\u0660\u0662\u0660")));
}

TEST(FieldChecks, IsValidTime)
{
    struct Case {
        const char* value;
        bool expected;
    };
    // Hours run to 23, minutes and seconds to 59. "+12000" has the right length but fails: the
    // leading sign that the date check lets through is refused here.
    const Case cases[] = {
        {"235959", true},  {"000000", true},   {"240000", false}, {"236000", false},
        {"235960", false}, {"+12000", false},  {" 12000", false}, {"12000", false},
        {"1200000", false}, {"12:000", false}, {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidTime(c.value), c.expected) << c.value;
}

TEST(FieldChecks, DatesAgainstToday)
{
    EXPECT_TRUE(IsToday(DateText()));
    EXPECT_FALSE(IsToday(DateText(-1)));
    EXPECT_FALSE(IsToday(DateText(1)));

    EXPECT_TRUE(IsBeforeToday(DateText(-1)));
    EXPECT_TRUE(IsBeforeToday("01011900"));
    EXPECT_FALSE(IsBeforeToday(DateText()));
    EXPECT_FALSE(IsBeforeToday(DateText(1)));
    // Text that is no date gives false instead of falling on one side of today; likewise 31
    // February below is not carried over into March.
    EXPECT_FALSE(IsBeforeToday(""));

    EXPECT_TRUE(IsAfterToday(DateText(1)));
    EXPECT_FALSE(IsAfterToday(DateText()));
    EXPECT_FALSE(IsAfterToday("31022030"));  // no such day
}

TEST(Utf16, LengthCountsCodeUnits)
{
    // Characters up to U+FFFF take one unit, those above take two, so the last row makes 1 + 2 + 1
    // = 4. Where wchar_t has 32 bits, that string's own length would be 3.
    EXPECT_EQ(Utf16Length(""), 0u);
    EXPECT_EQ(Utf16Length("abc"), 3u);
    EXPECT_EQ(Utf16Length(U(L"\u00E8")), 1u);
    EXPECT_EQ(Utf16Length(U(L"\uFFFF")), 1u);
    EXPECT_EQ(Utf16Length(U(L"\U00010000")), 2u);
    EXPECT_EQ(Utf16Length(U(L"a\U0001F600b")), 4u);
}

TEST(Utf16, OrderIsByCodeUnits)
{
    struct Case {
        wxString a, b;
        bool less;
    };
    // U+1F600 is D83D DE00 in units, so it sorts before U+FFFD despite its higher code point.
    // U+20000 starts with D840 and U+1FFFF with D83F, so the former is not less.
    const Case cases[] = {
        {"A", "a", true},      {"Z", "_", true},   {"9", "_", true},  {"_", "a", true},
        {"ab", "abc", true},   {"abc", "ab", false}, {"ab", "ab", false}, {"", "a", true},
        {"CAP", "Citta", true}, {"DataNascita", "DataPrenotazione", true},
        // Above U+FFFF the first unit is a lead surrogate, below U+E000.
        {U(L"\U0001F600"), U(L"\uFFFD"), true},
        {U(L"\uE000"), U(L"\U00010000"), false},
        {U(L"\U00010000"), U(L"\uE000"), true},
        {U(L"\uD7FF"), U(L"\U00010000"), true},
        {U(L"a\U00010000"), U(L"a\uFFFF"), true},
        {U(L"x\U0001F600"), U(L"x\U0001F601"), true},
        {U(L"x\U00020000"), U(L"x\U0001FFFF"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf16Less(c.a, c.b), c.less) << c.a << " < " << c.b;
        // Different strings must be ordered in exactly one direction, as sorting requires; equal
        // ones are left out because both calls give false.
        if (c.a != c.b) {
            EXPECT_NE(Utf16Less(c.a, c.b), Utf16Less(c.b, c.a)) << c.a << " vs " << c.b;
        }
    }
}

}  // namespace
