// Whatever a file holds, validation ends with one of its messages: never a crash, a hang or a
// wrong "valid"; and the file is never changed.
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>

#include "acceptance/ACCManager.h"
#include "support/acceptance_fixture.h"
#include "support/test_support.h"

using acceptance_testing::AcceptanceFile;
using acceptance_testing::Encode;
using acceptance_testing::Encoding;
using acceptance_testing::Vehicle;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

struct Outcome {
    bool loaded;
    bool valid;
    wxString loadError;  // what loading left, before validation
    wxString error;
    wxString path;
};

Outcome ValidateBytes(const std::string& bytes)
{
    TempDir dir;
    const wxString path = dir.File("26000001.ACC");
    EXPECT_TRUE(WriteBytes(path, bytes));
    ACCManager manager(path);
    Outcome outcome{manager.m_loaded, false, manager.m_lastError, wxString(), path};
    outcome.valid = manager.Validate(outcome.error);
    EXPECT_TRUE(ReadBytes(path) == bytes) << "validation changed the file";
    return outcome;
}

const char kMissingProtocol[] =
    "Acceptance file not compliant: missing section \"IdentificazioneProtocollo\".";

TEST(AcceptanceBadInput, EmptyAndBinaryFiles)
{
    std::mt19937 random(20261217);
    std::string noise(64 * 1024, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    // Text that decodes loads and fails on its first missing section; bytes that cannot be
    // decoded in the encoding their mark names do not load at all.
    struct Case {
        const char* what;
        std::string bytes;
        bool loaded;
    };
    const Case cases[] = {
        {"empty", "", true},
        {"only line ends", "\r\n\n\r", true},
        {"only NULs", std::string(1000, '\0'), true},
        {"random bytes", noise, true},
        {"UTF-8 byte-order mark alone", "\xEF\xBB\xBF", true},
        {"UTF-16 byte-order mark alone", "\xFF\xFE", true},
        {"UTF-16 mark with an odd byte", "\xFF\xFE" "A", false},
        {"UTF-16 mark with a lone surrogate", std::string("\xFF\xFE\x00\xD8\x41\x00", 6), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = ValidateBytes(c.bytes);
        EXPECT_EQ(outcome.loaded, c.loaded);
        EXPECT_FALSE(outcome.valid);
        if (c.loaded) {
            EXPECT_EQ(outcome.loadError, "");
            EXPECT_EQ(outcome.error, kMissingProtocol);
        } else {
            EXPECT_EQ(outcome.loadError,
                      wxString::Format("Error opening the file \"%s\"!", outcome.path));
            EXPECT_EQ(outcome.error, "Acceptance file not yet loaded!");
        }
    }
}

TEST(AcceptanceBadInput, NulCharactersAreOrdinaryCharacters)
{
    // A NUL inside a free value does not hide the lines after it from either reader.
    AcceptanceFile file(Vehicle::Bus);
    file.Set("[Prenotazione]", "Note", wxString(L"A\0B", 3));
    EXPECT_TRUE(ValidateBytes(file.Bytes()).valid);
    EXPECT_TRUE(ValidateBytes(file.Bytes(Encoding::Utf16LE)).valid);

    // Elsewhere it is a character a rule rejects.
    const int row = file.RowOf("[DatiLibrettoVeicolo]", "Targa");
    file.Set("[DatiLibrettoVeicolo]", "Targa", wxString(L"AB\0123", 6));
    const Outcome outcome = ValidateBytes(file.Bytes());
    EXPECT_EQ(outcome.error,
              wxString::Format("Error in section [DatiLibrettoVeicolo]: value of field 'Targa' "
                               "not valid at row %d.",
                               row));

    AcceptanceFile version(Vehicle::Light);
    version.Set("[IdentificazioneProtocollo]", "Versione", wxString(L"100\0", 4));
    EXPECT_EQ(ValidateBytes(version.Bytes()).error, "Acceptance file version doesn't match.");
}

TEST(AcceptanceBadInput, AccentedLettersCountOnceInUtf8AndLatin1)
{
    // 25 characters, one of them accented: the longest name allowed.
    const wxString name(L"NICOL\u00D2 BIANCHI ROSSI VERD");
    ASSERT_EQ(name.length(), 25u);
    AcceptanceFile file(Vehicle::Light);
    const int row = file.RowOf("[Prenotazione]", "CognomeDenominazione");
    file.Set("[Prenotazione]", "CognomeDenominazione", name);
    for (Encoding encoding : {Encoding::Utf8, Encoding::Utf8Bom, Encoding::Latin1})
        EXPECT_TRUE(ValidateBytes(file.Bytes(encoding)).valid) << static_cast<int>(encoding);

    // One byte that is not UTF-8 elsewhere makes the whole file ISO-8859-1: the two bytes of
    // the UTF-8 letter then count as two characters.
    file.Set("[EsitoComplessivo]", "Note", "x");
    std::string bytes = file.Bytes(Encoding::Utf8);
    bytes.replace(bytes.rfind("Note=x"), 6, "Note=\xE8");
    EXPECT_EQ(ValidateBytes(bytes).error,
              wxString::Format("Error in section [Prenotazione]: value of field "
                               "'CognomeDenominazione' not valid at row %d.",
                               row));
}

TEST(AcceptanceBadInput, PathThatIsNoRegularFile)
{
    // A FIFO would block a plain open until a writer came: it must fail at once instead.
    TempDir dir;
    const wxString fifo = dir.File("26000001.ACC");
    ASSERT_EQ(mkfifo(fifo.fn_str(), 0600), 0);
    for (const wxString& path : {dir.Path(), fifo, wxString("/dev/null")}) {
        ACCManager manager(path);
        EXPECT_FALSE(manager.m_loaded) << path;
        EXPECT_EQ(manager.m_lastError, wxString::Format("Error opening the file \"%s\"!", path));
        wxString error;
        EXPECT_FALSE(manager.Validate(error));
        EXPECT_EQ(error, "Acceptance file not yet loaded!");
    }
}

TEST(AcceptanceBadInput, FileReplacedBetweenLoadAndValidation)
{
    // The lines are those of the load; the content check reads the disk again. A file that
    // held nothing at the load fails on its sections even when a valid one took its place.
    TempDir dir;
    const wxString path = dir.File("26000001.ACC");
    ASSERT_TRUE(WriteBytes(path, "\r\n\r\n"));
    ACCManager manager(path);
    ASSERT_TRUE(manager.m_loaded);
    ASSERT_TRUE(AcceptanceFile(Vehicle::Heavy).Write(path));
    wxString error;
    EXPECT_FALSE(manager.Validate(error));
    EXPECT_EQ(error, "Error: missing section '[DatiLibrettoVeicolo]'");
}

TEST(AcceptanceBadInput, LongLine)
{
    AcceptanceFile file(Vehicle::Heavy);
    const int row = file.RowOf("[Prenotazione]", "Note");
    file.Set("[Prenotazione]", "Note", wxString(1024 * 1024, 'n'));
    EXPECT_EQ(ValidateBytes(file.Bytes()).error,
              wxString::Format("Error in section [Prenotazione]: value of field 'Note' not "
                               "valid at row %d.",
                               row));

    // Where any value goes, a long one is fine.
    AcceptanceFile free(Vehicle::Heavy);
    free.Set("[EsitoComplessivo]", "Note", wxString(1024 * 1024, 'n'));
    EXPECT_TRUE(ValidateBytes(free.Bytes()).valid);

    // A line of 1 MB without '=' is a row of no kind.
    AcceptanceFile junk(Vehicle::Light);
    junk.InsertRow(junk.RowOfHeader("[Vis_Sterzo]"), wxString(1024 * 1024, 'j'));
    EXPECT_EQ(ValidateBytes(junk.Bytes()).error,
              wxString::Format("Error at row %d in acceptance file: invalid row.",
                               junk.RowOfHeader("[Vis_Sterzo]") - 1));
}

// Files of 50 MB: each case runs alone, as they are heavy on memory (wxString holds UTF-32).
const size_t kFiftyMegabytes = 50u << 20;

TEST(AcceptanceBadInput, FiftyMegabytesOfNoise)
{
    std::mt19937 random(17);
    std::string noise(kFiftyMegabytes, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    const Outcome outcome = ValidateBytes(noise);
    EXPECT_TRUE(outcome.loaded);
    EXPECT_FALSE(outcome.valid);
    EXPECT_EQ(outcome.error, kMissingProtocol);
}

TEST(AcceptanceBadInput, FiftyMegabyteFreeNoteIsValid)
{
    std::string bytes = AcceptanceFile(Vehicle::Bus).Bytes();
    bytes.insert(bytes.rfind("Note=") + 5, std::string(kFiftyMegabytes, 'n'));
    const Outcome outcome = ValidateBytes(bytes);
    EXPECT_TRUE(outcome.valid) << outcome.error;
}

TEST(AcceptanceBadInput, FiftyMegabytesOfDistinctKeys)
{
    const AcceptanceFile file(Vehicle::Light);
    std::string bytes = file.Bytes();
    bytes.reserve(kFiftyMegabytes + 64);
    for (unsigned i = 0; bytes.size() < kFiftyMegabytes; ++i)
        bytes += "K" + std::to_string(i * 2654435761u) + "=R\r\n";
    const Outcome outcome = ValidateBytes(bytes);
    EXPECT_EQ(outcome.error,
              wxString::Format("Error in section [EsitoComplessivo]: name of field K0 not "
                               "valid at row %d.",
                               static_cast<int>(file.Lines().size() + 1)));
}

}  // namespace
