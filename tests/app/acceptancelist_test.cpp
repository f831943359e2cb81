/*
 * Checks how acceptance files are found in a folder, read into rows and compared for duplicates.
 * The tests follow that path: a year gives a file pattern, the folder search gives full paths, a
 * file gives a row of three values, and the rows together give the grey flags and the one kind of
 * duplicate to report. Folders and files are real ones in a temporary directory. The duplicate
 * rule is tested twice, by a table of cases and against a plain comparison of pairs.
 */
#include <gtest/gtest.h>
#include <random>
#include <unistd.h>
#include <algorithm>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include "app/acceptancelist.h"
#include "tests/app/acc_fixture.h"

using namespace app_testing;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

TEST(AcceptancePattern, YearModuloHundredWithoutLeadingZero)
{
    EXPECT_EQ(AcceptancePattern(2024), "24*.ACC");
    // 2105 % 100 is 5 and no zero is put before it, so in that year a name beginning with 05 does
    // not match.
    EXPECT_EQ(AcceptancePattern(2105), "5*.ACC");
    EXPECT_EQ(AcceptancePattern(2100), "0*.ACC");
    EXPECT_EQ(AcceptancePattern(2099), "99*.ACC");
}

TEST(FindAcceptanceFiles, ListsOnlyThisYearsEightCharacterNamesAtTopLevel)
{
    // "24abcdef.acc"-like names in any case, for the year the tests run in.
    const wxString y = YearPrefix();
    // Consecutive years never end in the same two digits, so this prefix differs from y unless the
    // year turns between the two calls.
    const wxString last = wxString::Format("%d", (ThisYear() - 1) % 100);
    // A two-digit prefix leaves six letters and a one-digit prefix seven.
    const wxString base6 = wxString('A', 8 - y.length());  // fills the base name to 8
    struct Case {
        wxString name;
        bool listed;
    } cases[] = {
        {y + base6 + ".ACC", true},
        {y + base6.Lower() + ".acc", true},     // case does not matter
        {y + "b" + base6.Mid(1) + ".Acc", true},
        {y + base6 + ".X.ACC", true},           // base name ends at the first "."
        {y + base6.Mid(1) + ".ACC", false},     // 7 characters
        {y + base6 + "Z.ACC", false},           // 9 characters
        {y + base6 + ".AC2", false},
        {y + base6 + ".ACC.bak", false},
        {last + base6 + ".ACC", last == y},     // last year's file
        {"X" + y + base6.Mid(1) + ".ACC", false},
    };
    TempDir dir;
    wxArrayString expected;
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteBytes(dir.File(c.name), AccText("F", "P", "C")));
        // The search returns folder and name together, so full paths are expected.
        if (c.listed)
            expected.Add(dir.File(c.name));
    }
    // A matching name in a sub-folder, and a folder with a matching name.
    ASSERT_TRUE(wxFileName::Mkdir(dir.File("sub")));
    // base6.Mid(6) is empty for a two-digit year and a single A for a one-digit year, which keeps
    // the name at eight characters. Its place in the sub-folder is then the one reason to leave it
    // out.
    ASSERT_TRUE(WriteBytes(dir.File("sub/" + y + "SUBDIR" + base6.Mid(6) + ".ACC"), "x"));
    ASSERT_TRUE(wxFileName::Mkdir(dir.File(y + "FOLDER" + base6.Mid(6) + ".ACC")));
    // Links count as what they point to.
    ASSERT_EQ(symlink("sub", dir.File(y + "LNKDIR" + base6.Mid(6) + ".ACC").fn_str()), 0);
    // The target is a bare name, which resolves from the folder that holds the link, here the
    // first file of the table. This link is listed, the one to sub is not.
    ASSERT_EQ(symlink((y + base6 + ".ACC").fn_str(), dir.File(y + "LNKFIL" + base6.Mid(6) + ".ACC").fn_str()), 0);
    expected.Add(dir.File(y + "LNKFIL" + base6.Mid(6) + ".ACC"));

    wxArrayString found;
    ASSERT_TRUE(FindAcceptanceFiles(dir.Path(), ThisYear(), found));
    // Sorted on both sides because this test is about which files are found; their order is
    // checked in KeepsDirectoryOrder.
    found.Sort();
    expected.Sort();
    EXPECT_EQ(found, expected);
}

TEST(FindAcceptanceFiles, SingleDigitYear)
{
    TempDir dir;
    // Against 5*.ACC, 05ABCDEF.ACC fails because it begins with 0, and 5ABCDEF.ACC because its
    // base name has seven characters.
    for (const char* name : {"5ABCDEFG.ACC", "05ABCDEF.ACC", "5ABCDEF.ACC", "50ABCDEF.acc"})
        ASSERT_TRUE(WriteBytes(dir.File(name), ""));
    wxArrayString found;
    ASSERT_TRUE(FindAcceptanceFiles(dir.Path(), 2105, found));
    found.Sort();
    wxArrayString expected;
    expected.Add(dir.File("50ABCDEF.acc"));  // "5*" matches it in 2105
    expected.Add(dir.File("5ABCDEFG.ACC"));
    expected.Sort();
    EXPECT_EQ(found, expected);
}

TEST(FindAcceptanceFiles, KeepsDirectoryOrder)
{
    TempDir dir;
    // Creates the files out of name order: i = 12 gives 95028 and i = 13 gives 02947. The numbers
    // stay distinct because 7919 has no factor in common with 100000.
    for (int i = 0; i < 40; ++i)
        WriteBytes(dir.File(wxString::Format("%sK%05d.ACC", YearPrefix(), (i * 7919) % 100000)),
                   "");
    wxArrayString found;
    ASSERT_TRUE(FindAcceptanceFiles(dir.Path(), ThisYear(), found));

    // The order in which the system lists the folder, whatever it is.
    wxArrayString listing;
    wxDir d(dir.Path());
    wxString name;
    // The folder holds just the files written above, so no name filter is needed to get the same
    // list.
    for (bool more = d.GetFirst(&name, "", wxDIR_FILES); more; more = d.GetNext(&name))
        listing.Add(dir.File(name));
    EXPECT_EQ(found, listing);
}

TEST(FindAcceptanceFiles, MissingFolder)
{
    TempDir dir;
    wxArrayString found;
    EXPECT_FALSE(FindAcceptanceFiles(dir.File("missing"), ThisYear(), found));
    EXPECT_TRUE(found.empty());
}

// UTF-16 little endian with its byte-order mark, for ASCII text.
std::string Utf16Le(const std::string& ascii)
{
    std::string bytes("\xff\xfe");
    // An ASCII code fits in the low byte and the high byte after it is zero: T becomes 54 00.
    for (char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

TEST(ReadAcceptanceRow, TrimsValuesAndTakesEmptyForWhatIsMissing)
{
    TempDir dir;
    // The binary case passes its length, 12, because its text starts with a zero byte. Those 12
    // bytes are five raw ones and "[DatiLi", so no complete section header is left.
    struct Case {
        std::string bytes;
        AcceptanceRow row;
    } cases[] = {
        {AccText("  FIAT ", "\tAB123CD", "ZFA123  "), {"FIAT", "AB123CD", "ZFA123"}},
        {"[DatiLibrettoVeicolo]\nTarga=XY\n", {"", "XY", ""}},
        {"[Altro]\nTarga=XY\nFabbrica=F\n", {"", "", ""}},
        {"", {"", "", ""}},
        {std::string("\x00\x01\xff\xfe\x80[DatiLibrettoVeicolo]\x00\x9f", 12), {"", "", ""}},
        {"\xef\xbb\xbf[DatiLibrettoVeicolo]\r\nFabbrica=CITRO\xc3\x8bN\r\n",
         {wxString::FromUTF8("CITRO\xc3\x8bN"), "", ""}},
        // Latin-1 without a mark, and UTF-16 with one: read as the acceptance check reads them.
        {"[DatiLibrettoVeicolo]\nFabbrica=CITRO\xcbN\n", {wxString::FromUTF8("CITRO\xc3\x8bN"), "", ""}},
        {Utf16Le("[DatiLibrettoVeicolo]\r\nTarga=XY\r\nTelaio=Z1\r\n"), {"", "XY", "Z1"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // n goes up here, so a failure message counts cases from 1 while the file names start at
        // f0.
        const wxString path = dir.File(wxString::Format("f%d", n++));
        ASSERT_TRUE(WriteBytes(path, c.bytes));
        const AcceptanceRow row = ReadAcceptanceRow(path);
        EXPECT_EQ(row.Fabbrica, c.row.Fabbrica) << "case " << n;
        EXPECT_EQ(row.Targa, c.row.Targa) << "case " << n;
        EXPECT_EQ(row.Telaio, c.row.Telaio) << "case " << n;
    }
    // A file can vanish between listing and reading; its row then has three empty values, like
    // that of an empty file.
    const AcceptanceRow gone = ReadAcceptanceRow(dir.File("removed meanwhile"));
    EXPECT_TRUE(gone.Fabbrica.empty() && gone.Targa.empty() && gone.Telaio.empty());
}

TEST(FindDuplicates, GreysPairsAndReportsPlateBeforeChassis)
{
    using K = DuplicateKind;
    // Row values are in the order Fabbrica, Targa, Telaio, and greyed has one flag per row. In the
    // four-row case rows 0 and 1 share P1 and rows 2 and 3 share C9: all are greyed, but only the
    // plate is reported.
    struct Case {
        const char* what;
        std::vector<AcceptanceRow> rows;
        std::vector<bool> greyed;
        K reported;
    } cases[] = {
        {"distinct", {{"A", "P1", "C1"}, {"B", "P2", "C2"}}, {false, false}, K::None},
        {"same plate", {{"A", "P1", "C1"}, {"B", "P1", "C2"}}, {true, true}, K::Plate},
        {"same chassis", {{"A", "P1", "C1"}, {"B", "P2", "C1"}}, {true, true}, K::Chassis},
        {"plate pair and chassis pair",
         {{"", "P1", "C1"}, {"", "P1", "C2"}, {"", "P3", "C9"}, {"", "P4", "C9"}},
         {true, true, true, true}, K::Plate},
        {"three same plates", {{"", "P", "1"}, {"", "P", "2"}, {"", "P", "3"}},
         {true, true, true}, K::Plate},
        {"case differs", {{"", "AB123CD", "X"}, {"", "ab123cd", "Y"}}, {false, false}, K::None},
        {"empty never duplicates", {{"", "", ""}, {"", "", ""}, {"", "P", ""}},
         {false, false, false}, K::None},
        {"empty plate, same chassis", {{"", "", "C"}, {"", "", "C"}}, {true, true}, K::Chassis},
        {"single row", {{"", "P", "C"}}, {false}, K::None},
        {"no rows", {}, {}, K::None},
    };
    for (const Case& c : cases) {
        const DuplicateCheck check = FindDuplicates(c.rows);
        EXPECT_EQ(check.greyed, c.greyed) << c.what;
        EXPECT_EQ(check.reported, c.reported) << c.what;
    }
}

TEST(FindDuplicates, SameAsComparingEveryPair)
{
    // The rule, pair by pair, against many small random lists drawn from few values.
    const auto pairwise = [](const std::vector<AcceptanceRow>& rows) {
        DuplicateCheck check;
        check.greyed.assign(rows.size(), false);
        bool plate = false, chassis = false;
        for (size_t i = 0; i < rows.size(); ++i)
            for (size_t j = i + 1; j < rows.size(); ++j) {
                // Rows without a plate cannot pair by it but may still pair by chassis below. A
                // pair equal in both counts as a plate pair, which changes nothing in the result
                // because the plate is reported first.
                if (!rows[i].Targa.empty() && rows[i].Targa == rows[j].Targa) {
                    check.greyed[i] = check.greyed[j] = plate = true;
                } else if (!rows[i].Telaio.empty() && rows[i].Telaio == rows[j].Telaio) {
                    check.greyed[i] = check.greyed[j] = chassis = true;
                }
            }
        check.reported = plate     ? DuplicateKind::Plate
                         : chassis ? DuplicateKind::Chassis
                                   : DuplicateKind::None;
        return check;
    };
    // The fixed seed gives the same lists in every run, so the round number in a failure message
    // is enough to find the list again.
    std::mt19937 random(17122026);
    const char* const values[] = {"", "A", "B", "C"};
    for (int round = 0; round < 3000; ++round) {
        // The size runs from 0 to 6, so empty lists and single rows can be drawn too.
        std::vector<AcceptanceRow> rows(random() % 7);
        for (AcceptanceRow& row : rows) {
            row.Targa = values[random() % 4];
            row.Telaio = values[random() % 4];
        }
        const DuplicateCheck expected = pairwise(rows), found = FindDuplicates(rows);
        ASSERT_EQ(found.greyed, expected.greyed) << "round " << round;
        ASSERT_EQ(found.reported, expected.reported) << "round " << round;
    }
}

}  // namespace
