/*
 * Pins down how SplitFields cuts a text at a separator and how FieldAt reads the result, first
 * with a table of texts and their expected fields, then with a tester answer split at two levels.
 */
#include <gtest/gtest.h>

#include "tester/fields.h"

namespace {

struct SplitCase {
    const char* text;
    std::vector<const char*> fields;
};

}  // namespace

TEST(SplitFields, EmptyFieldsCountButATrailingSeparatorAddsNone)
{
    const SplitCase cases[] = {
        {"", {}},
        {"|", {""}},
        {"||", {"", ""}},
        {"a", {"a"}},
        {"a|", {"a"}},
        {"a||", {"a", ""}},
        {"|a", {"", "a"}},
        {"a||b", {"a", "", "b"}},
        {"FAR|001|FN|DAT|rec|sig", {"FAR", "001", "FN", "DAT", "rec", "sig"}},
    };
    for (const SplitCase& c : cases) {
        const wxArrayString got = tester::SplitFields(wxString(c.text), '|');
        ASSERT_EQ(c.fields.size(), got.size()) << "text \"" << c.text << "\"";
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(wxString(c.fields[i]), got[i]) << "text \"" << c.text << "\", field " << i;
    }
}

TEST(SplitFields, ControlSeparatorsAndReadingPastTheEnd)
{
    const wxString answer = wxString("FAR\x17" "001\x17" "ID\x17" "DAT\x17") + "a\x1e" "b";
    const wxArrayString fields = tester::SplitFields(answer, 0x17);
    // Five fields: the ETB after DAT is followed by the record, so it does not trail. The RS stays
    // inside fields[4] until the second split cuts that into "a" and "b".
    ASSERT_EQ(5u, fields.size());
    EXPECT_EQ(2u, tester::SplitFields(fields[4], 0x1E).size());
    EXPECT_EQ("DAT", tester::FieldAt(fields, 3));
    EXPECT_EQ("", tester::FieldAt(fields, 5));
    EXPECT_EQ("", tester::FieldAt(fields, 100));
}
