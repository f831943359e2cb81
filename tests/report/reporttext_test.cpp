// Record values to report texts: verdicts, height, tilt, beam type, illuminance, expiry date.
#include <gtest/gtest.h>

#include <wx/datetime.h>
#include <wx/intl.h>

#include "report/reporttext.h"
#include "support/test_support.h"

namespace {

// The first letter after an optional "#" decides, so "RI" reads as regular and "IR" as irregular.
// The "#" adds the star and sets the flag, even with no letter behind it.
TEST(ReportText, VerdictCodes)
{
    struct Case {
        const char* code;
        const char* text;
        bool manual;
    };
    const Case cases[] = {
        {"R", "REGULAR", false},     {"#R", "REGULAR*", true},       {"I", "IRREGULAR", false},
        {"#I", "IRREGULAR*", true},  {"N", "UNNECESSARY", false},    {"", "UNNECESSARY", false},
        {"r", "UNNECESSARY", false}, {"#", "UNNECESSARY*", true},    {"#N", "UNNECESSARY*", true},
        {"RI", "REGULAR", false},    {"IR", "IRREGULAR", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The flag must start afresh for each case: ResultText does not clear it, so the true from
        // "#R" would otherwise carry over into the "I" case.
        bool manual = false;
        EXPECT_EQ(c.text, report::ResultText(c.code, &manual));
        EXPECT_EQ(c.manual, manual);
        EXPECT_EQ(c.text, report::ResultText(c.code));
    }
    // The mark is only ever set: a plain code leaves an earlier one standing.
    bool manual = true;
    report::ResultText("R", &manual);
    EXPECT_TRUE(manual);
}

TEST(ReportText, HeightTiltTypeAndIlluminance)
{
    EXPECT_EQ("95 cm", report::HeightText("#95"));
    EXPECT_EQ("95 cm", report::HeightText("95"));
    // Just one leading "#" is the manual mark; a second one stays in the text.
    EXPECT_EQ("#95 cm", report::HeightText("##95"));
    EXPECT_EQ(" cm", report::HeightText(""));

    EXPECT_EQ("1.50%", report::TiltText(1.5f));
    EXPECT_EQ("-0.50%", report::TiltText(-0.5f));
    EXPECT_EQ("0.00%", report::TiltText(0.0f));

    struct TypeCase {
        const char* code;
        const char* text;
    };
    const TypeCase types[] = {{"A", "Asymmetric"}, {"#A", "Asymmetric"}, {"S", "Symmetric"},
                              {"#S", "Symmetric"}, {"a", ""},           {"s", ""},
                              {"AS", ""},          {"", ""},            {"#", ""}};
    for (const TypeCase& t : types) {
        EXPECT_EQ(t.text, report::BeamTypeText(t.code)) << t.code;
        // An empty text in the table stands for an unrecognised code, for which the caller's
        // fallback is expected in place of the empty default.
        EXPECT_EQ(*t.text ? t.text : "UNKNOWN", report::BeamTypeText(t.code, "UNKNOWN"))
            << t.code;
    }

    EXPECT_EQ("0 lux/1m", report::LuxText(0));
    // The largest 32-bit value; passing through a signed int would turn it into -1.
    EXPECT_EQ("4294967295 lux/1m", report::LuxText(4294967295u));
}

TEST(ReportText, ExpiryDateInTheLocalesForm)
{
    // The expected text goes through the same "%x", so the check holds in whatever locale the
    // tests run.
    const wxString expected = wxDateTime(31, wxDateTime::Dec, 2025).Format("%x");
    EXPECT_EQ(expected, report::ExpiryDateText("31122025"));
    EXPECT_NE("31122025", report::ExpiryDateText("31122025"));
    // Parts read by the C integer rule: " 1" is day 1, "+2" month 2.
    EXPECT_EQ(wxDateTime(1, wxDateTime::Feb, 2024).Format("%x"), report::ExpiryDateText(" 1+22024"));
    EXPECT_EQ(wxDateTime(29, wxDateTime::Feb, 2024).Format("%x"), report::ExpiryDateText("29022024"));

    {
        // Scoped to this block because the destructor puts the previous locale back, which keeps
        // Italian formats out of later tests.
        wxLocale italian;
        if (!italian.Init(wxLANGUAGE_ITALIAN, wxLOCALE_DONT_LOAD_DEFAULT))
            TAVO_CANNOT_RUN("no Italian locale on this system");
        EXPECT_EQ("31/12/2025", report::ExpiryDateText("31122025"));
    }
}

// The text splits into two digits of day, two of month and the year. 29 February fails here for
// 2025, while the leap year 2024 is accepted above.
TEST(ReportText, ImpossibleExpiryDateIsShownAsItCame)
{
    // Each of these would make the framework assert if it were turned into a date.
    for (const char* text : {"29022025", "31042025", "00122025", "32122025", "01132025",
                             "01002025", "01010000", "3112", "", "ab12cdef", "-1122025"}) {
        EXPECT_EQ(text, report::ExpiryDateText(text)) << text;
    }
}

}  // namespace
