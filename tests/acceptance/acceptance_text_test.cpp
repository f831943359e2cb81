/*
 * Checks the path from an acceptance file's raw bytes to its text, its lines and its configuration
 * values. The first tests take the stages separately: splitting text, decoding bytes, then the
 * line-indexed text file. The later ones write bytes to a temporary file, open a reader for a list
 * of wanted groups and keys, and look values up. The table of reader rules is also run through the
 * framework's own wxFileConfig, so its values must hold for both.
 */
#include <gtest/gtest.h>
#include <wx/log.h>
#include <wx/sstream.h>
#include <wx/fileconf.h>

#include "acceptance/AcceptanceText.h"
#include "support/acceptance_fixture.h"
#include "support/test_support.h"

using namespace acceptance;
using acceptance_testing::Encode;
using acceptance_testing::Encoding;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

// Each string is built from pointer and length, so a piece needs no terminator and may hold a NUL.
// The line type is ignored here.
std::vector<wxString> LinesOf(const wxString& text)
{
    std::vector<wxString> lines;
    SplitLines(text.ToStdWstring(), [&](const wchar_t* start, size_t length, wxTextFileType) {
        lines.push_back(wxString(start, length));
    });
    return lines;
}

TEST(AcceptanceText, SplitsLikeTheFrameworkTextFile)
{
    struct Case {
        wxString text;
        std::vector<wxString> lines;
    };
    // A terminator closes a line without opening another, so empty text has no lines. In
    // "a\r\r\nb" the first CR ends "a" and the CRLF ends an empty line; in "a\n\rb" LF and CR
    // count separately.
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"\r\n\r\n", {"", ""}},
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LinesOf(c.text), c.lines) << c.text;
}

TEST(AcceptanceText, DecodesByByteOrderMarkElseUtf8ElseLatin1)
{
    TempDir dir;
    const wxString path = dir.File("a.acc");
    // U+00E0 takes two bytes in UTF-8; U+1F600 takes four there and a surrogate pair in UTF-16.
    const wxString sample = wxString(L"Citt\u00E0=\U0001F600\r\n");
    struct Case {
        std::string bytes;
        wxString text;
    };
    const Case cases[] = {
        {Encode(sample, Encoding::Utf8), sample},
        {Encode(sample, Encoding::Utf8Bom), sample},
        {Encode(sample, Encoding::Utf16LE), sample},
        {Encode(sample, Encoding::Utf16BE), sample},
        {Encode(sample, Encoding::Utf32LE), sample},
        {Encode(sample, Encoding::Utf32BE), sample},
        {"Citt\xE0", wxString(L"Citt\u00E0")},          // not UTF-8: ISO-8859-1
        {"\xC3\xA8 \xE8", wxString(L"\u00C3\u00A8 \u00E8")},  // one bad byte makes all Latin-1
        {std::string("a\0b", 3), wxString(L"a\0b", 3)},
        {"", ""},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteBytes(path, c.bytes));
        // Starts non-empty so that the read has to replace old content, which matters most for the
        // empty file.
        std::wstring text = L"stale";
        EXPECT_EQ(ReadAcceptanceText(path, text), ReadStatus::Ok) << c.text;
        EXPECT_EQ(wxString(text), c.text);
    }

    // A byte-order mark promises an encoding; bytes that break it are no text.
    for (const std::string& bad : {std::string("\xFF\xFE" "A"),
                                   std::string("\xEF\xBB\xBF\xE8x"),
                                   std::string("\xFF\xFE\x00\xD8\x41\x00", 6)}) {
        // Each input breaks after its mark: half a UTF-16 unit, a UTF-8 lead byte E8 followed by
        // "x", and lead surrogate D800 followed by U+0041. The last gives its length because it
        // holds zero bytes.
        ASSERT_TRUE(WriteBytes(path, bad));
        std::wstring text;
        EXPECT_EQ(ReadAcceptanceText(path, text), ReadStatus::CannotDecode);
    }

    std::wstring text;
    EXPECT_EQ(ReadAcceptanceText(dir.File("missing.acc"), text), ReadStatus::CannotOpen);
    EXPECT_EQ(ReadAcceptanceText(dir.Path(), text), ReadStatus::CannotOpen);
}

TEST(AcceptanceText, TextFileKeepsEveryCharacterAndLine)
{
    TempDir dir;
    const wxString path = dir.File("a.acc");
    ASSERT_TRUE(WriteBytes(path, std::string("[S]\r\nk=a\0b\rz=2\n\n", 16)));
    AcceptanceTextFile file;
    ASSERT_TRUE(file.Open(path));
    // One CRLF, one lone CR and two LFs make four lines, the last of them empty.
    ASSERT_EQ(file.GetLineCount(), 4u);
    EXPECT_EQ(file[1], wxString(L"k=a\0b", 5));
    EXPECT_EQ(file.GetLineType(1), wxTextFileType_Mac);
    EXPECT_EQ(file[3], "");

    AcceptanceTextFile missing;
    EXPECT_FALSE(missing.Open(dir.File("missing.acc")));
    EXPECT_FALSE(missing.IsOpened());
}

// Read reports its failures as distinct marker strings, so a table can tell a missing reader,
// group and key apart.
class AcceptanceConfig : public ::testing::Test {
protected:
    // Reads `text` (UTF-8 unless other bytes are given) and returns "/group/key" or "<none>".
    wxString Read(const std::string& bytes, const wxString& group, const wxString& key)
    {
        const wxString path = m_dir.File("c.acc");
        EXPECT_TRUE(WriteBytes(path, bytes));
        const std::unique_ptr<wxFileConfig> config = OpenAcceptanceConfig(path, m_wanted);
        // Has to be an EXPECT: a failing ASSERT returns without a value, which does not compile in
        // a function returning wxString.
        EXPECT_TRUE(config);
        if (!config)
            return "<no reader>";
        if (!config->HasGroup("/" + group))
            return "<no group>";
        return config->Read("/" + group + "/" + key, wxString("<none>"));
    }

    TempDir m_dir;
    const std::vector<IniGroup> m_wanted = {{"Prenotazione", {"Data", "Ora"}},
                                            {"Veicolo", {"Tipo"}}};
};

TEST_F(AcceptanceConfig, FollowsTheFrameworkReaderRules)
{
    struct Case {
        std::string text;
        const char* group;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"[Prenotazione]\nData=01\n", "Prenotazione", "Data", "01"},
        {"[Prenotazione]\n  Data  =  01  \n", "Prenotazione", "Data", "01  "},
        {"[prenotazione]\ndata=01\n", "Prenotazione", "Data", "01"},  // names ignore case
        {"[Prenotazione]\nData=01\nData=02\n", "Prenotazione", "Data", "02"},  // last wins
        {"[Prenotazione]\n;Data=01\n#Data=02\n", "Prenotazione", "Data", "<none>"},
        {"[Prenotazione] ; booked\nData=01\n", "Prenotazione", "Data", "01"},
        {"[Prenotazione]\nD\\ata=01\n", "Prenotazione", "Data", "01"},  // escaped name
        {"[Prenotazione]\nData=\"a\\tb\"\n", "Prenotazione", "Data", "a\tb"},  // value unescaped
        {"[Prenotazione]\nData=a=b\n", "Prenotazione", "Data", "a=b"},
        {"[Altro/../Prenotazione]\nData=01\n", "Prenotazione", "Data", "01"},
        {"[Prenotazione/Sub]\nData=01\n", "Prenotazione", "Data", "<none>"},
        {"[Prenotazione]\n[Altro]\nData=01\n", "Prenotazione", "Data", "<none>"},
        {"[Prenotazione\nData=01\n", "Prenotazione", "Data", "<no group>"},
        {"[Prenotazione]\nData\n", "Prenotazione", "Data", "<none>"},
        {"[Prenotazione]\n=01\nOra=1\n", "Prenotazione", "Ora", "1"},  // empty name is skipped
        // "!" marks an entry the reader will not let later lines change.
        {"[Prenotazione]\n!Data=01\n", "Prenotazione", "Data", "01"},
        {"[Prenotazione]\n!data=01\nData=02\n", "Prenotazione", "Data", "01"},
        {"[Prenotazione]\n!Data=01\n!Data=02\n", "Prenotazione", "Data", "01"},
        {"[Prenotazione]\n\\!Data=01\n", "Prenotazione", "Data", "01"},
        {"[Prenotazione]\n!!Data=01\n", "Prenotazione", "Data", "<none>"},
        {"Data=01\n", "Prenotazione", "Data", "<no group>"},
        {"", "Prenotazione", "Data", "<no group>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Read(c.text, c.group, c.key), c.value) << c.text;
        // The framework's reader on the whole text agrees (it asserts on an empty name).
        if (c.text.find("\n=") != std::string::npos)
            continue;
        wxStringInputStream whole(wxString::FromUTF8(c.text));
        // Silences wxWidgets log messages for the rest of this pass, since some rows are malformed
        // on purpose.
        wxLogNull quiet;
        wxFileConfig framework(whole);
        const wxString expected = !framework.HasGroup(wxString("/") + c.group)
                                      ? wxString("<no group>")
                                      : framework.Read(wxString("/") + c.group + "/" + c.key,
                                                       wxString("<none>"));
        EXPECT_EQ(expected, c.value) << "framework: " << c.text;
    }
}

TEST_F(AcceptanceConfig, SeesTheSameTextAsTheLineReader)
{
    static const wchar_t raw[] = L"[Prenotazione]\r\nData=a\0b\r\n[Veicolo]\rTipo=PESANTE\r";
    // The length comes from the array, less the terminator, because a search for the end would
    // stop at the NUL inside Data.
    const wxString withNul(raw, sizeof raw / sizeof raw[0] - 1);
    for (Encoding encoding : {Encoding::Utf8, Encoding::Utf16LE, Encoding::Utf16BE,
                              Encoding::Utf32LE, Encoding::Utf32BE}) {
        // Lines after a NUL still count, in every encoding.
        EXPECT_EQ(Read(Encode(withNul, encoding), "Veicolo", "Tipo"), "PESANTE");
        // The config reader gives the NUL as U+FFFD, whereas AcceptanceTextFile returns it
        // unchanged.
        EXPECT_EQ(Read(Encode(withNul, encoding), "Prenotazione", "Data"),
                  wxString(L"a\uFFFDb"));
    }
    EXPECT_EQ(Read("[Veicolo]\nTipo=\xE8\n", "Veicolo", "Tipo"), wxString(L"\u00E8"));
}

TEST_F(AcceptanceConfig, StaysLinearOnHostileFiles)
{
    // Distinct groups and entries by the hundred thousand: the framework reader alone inserts
    // each into a sorted table and takes minutes.
    std::string groups, keys;
    // 7919 shares no factor with 200000, so each number comes up once, in scattered order: 0,
    // 7919, 15838, and 5894 at i = 26. The largest product is about 1.58 billion and fits a 32-bit
    // int.
    for (int i = 0; i < 200000; ++i) {
        groups += "[g" + std::to_string(i * 7919 % 200000) + "]\n";
        keys += "k" + std::to_string(i * 7919 % 200000) + "=v\n";
    }
    EXPECT_EQ(Read(groups + "[Veicolo]\nTipo=A\n", "Veicolo", "Tipo"), "A");
    EXPECT_EQ(Read("[Veicolo]\n" + keys + "Tipo=B\n", "Veicolo", "Tipo"), "B");
    std::string repeated = "[Veicolo]\n";
    for (int i = 0; i < 200000; ++i)
        repeated += "Tipo=" + std::to_string(i) + "\n";
    EXPECT_EQ(Read(repeated, "Veicolo", "Tipo"), "199999");
}

// Has its own suite name because googletest does not let TEST and TEST_F share one. A null result
// is how callers learn that the open failed.
TEST(AcceptanceConfigOpen, MissingFileOrDirectoryGivesNoReader)
{
    TempDir dir;
    EXPECT_FALSE(OpenAcceptanceConfig(dir.File("missing.acc"), {{"A", {"b"}}}));
    EXPECT_FALSE(OpenAcceptanceConfig(dir.Path(), {{"A", {"b"}}}));
}

}  // namespace
