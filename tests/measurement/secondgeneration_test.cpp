// Second-generation results lines: the limit rules, the car and motorcycle blocks, the note line,
// and the signature checked by openssl over the bytes the receiving side hashes.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>
#include <wx/base64.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/textfile.h>

#include "crypto/xmlkeyfile.h"
#include "measurement/overhaul.h"
#include "support/crypto_test_util.h"
#include "support/sample_records.h"
#include "support/test_support.h"

using crypto_test::RunQuiet;
using crypto_test::SignedBytes;
using crypto_test::ToWindows1252;
using crypto_test::ShellQuote;
using testing_support::FixturePath;
using testing_support::TempDir;

namespace {

using Lines = std::vector<std::string>;

// Counts the header, 25 key lines and the empty line that closes the block, so block 2 starts at
// index 27.
const size_t kBlock1 = 27;
// Counts the header, AltezzaAnab, TipoAnab and 16 beam lines. Signed output therefore has 27 + 19
// + 1 = 47 lines with the Checksum line at index 46, and unsigned output has 46.
const size_t kBlock2 = 19;

// The sample results with limits, manual marks and a name outside ASCII; every beam value
// differs, so a line taken from the wrong beam shows.
MeasureResults Results()
{
    // Starts from the shared sample so that the fields not set below, such as the date and times
    // of the measurement, still have values.
    MeasureResults r = samples::Results();
    r.LimiteMinLuxAnab = 50;
    r.LimiteMaxLuxAnab = 900;
    r.LimiteMinLuxAbb = 1000;
    r.LimiteMaxLuxAbb = 2500;
    // The leading # is part of the stored text and has to reach the file unchanged, here as
    // AltezzaAnab=#700.
    r.AltezzaAnab = "#700";
    r.TipoAnab = "A";
    // Each beam is listed as vertical verdict, horizontal verdict, illuminance verdict, lux. This
    // one gives VertAnabDx=R, OrizzAnabDx=I, EsitoIllumLuxAnabDx=R and IllumLuxAnabDx=11.
    r.AnabDx = {"R", "I", L'R', 11};
    r.AnabSx = {"#R", "R", L'I', 22};
    r.AbbDx = {"I", "#I", L'R', 33};
    r.AbbSx = {"#I", "R", L'I', 44};
    // The accented letters take one byte each in Windows-1252 and two in UTF-8, which lets the
    // signature tests tell the two encodings apart.
    r.Operatore = wxString::FromUTF8("Niccolò Müller");
    return r;
}

// Sets just the four fields these tests vary. The class picks the car or the motorcycle block, and
// the lamp kinds matter to the motorcycle one alone.
VehicleInfo Vehicle(const char* vehicleClass, int headlights, wchar_t sx, wchar_t dx)
{
    VehicleInfo v;
    v.ClasseVeicolo = vehicleClass;
    v.NumeroFari = headlights;
    v.TipoFaroUnicoSx = sx;
    v.TipoFaroDx = dx;
    return v;
}

// Converts to UTF-8 so that lines compare byte for byte with the literals in this source and can
// be handed to the signature helpers.
Lines ToLines(const wxTextFile& buffer)
{
    Lines lines;
    for (size_t i = 0; i < buffer.GetLineCount(); ++i)
        lines.push_back(buffer.GetLine(i).utf8_string());
    return lines;
}

// A range past the end gives an empty list, so a buffer that is too short shows up as a failed
// comparison and not as a read out of bounds.
Lines Slice(const Lines& lines, size_t from, size_t count)
{
    if (from + count > lines.size())
        return {};
    return Lines(lines.begin() + from, lines.begin() + from + count);
}

// All tests write through this helper. It fixes the tester's data and by default signs with the
// 1024-bit key, so a test that names no folder expects SIGN_OK and a Checksum line at the end.
int Append(wxTextFile& buffer, const VehicleInfo& vehicle, const MeasureResults& results,
           const wxString& note = wxEmptyString,
           const wxString& keyFolder = FixturePath("crypto/rsa1024"))
{
    return overhaul::AppendSecondGenerationLines(buffer, vehicle, samples::Tester(), results, note,
                                                 keyFolder);
}

TEST(SecondGenerationLines, Block1OfAMotorcycleLineByLine)
{
    // The buffer is not tied to a file: it serves as a list of lines in memory, and nothing here
    // writes it to disk.
    wxTextFile buffer;
    ASSERT_EQ(overhaul::SIGN_OK, Append(buffer, Vehicle("M", 2, 'M', 'M'), Results(),
                                        wxString::FromUTF8("Altezza misurata a mano, 5 €")));
    // Later tests rely on positions in this list: the note is at index 7, the limits are at 12 to
    // 15 and the empty line at 26 still belongs to block 1. A line added or moved here shifts them
    // all.
    const Lines expected = {
        "[ProvaFari]",
        "Marca=Zeta Strumenti",
        "Tipo=ZL-9",
        "NumOmologa=OM12345",
        "NumSerie=SN0042",
        "NumVersioneSoftware=2.10",
        "DataScadenza=31122027",
        "Note=Altezza misurata a mano, 5 €",
        "NumVersioneProtocollo=200",
        "DataVersioneProtocollo=11082009",
        "TipoCollegamento=DIR",
        "CircolareApplicata=88/2009",
        "LimiteMinLuxAbb=1000",
        "LimiteMaxLuxAbb=2500",
        "LimiteMinLuxAnab=50",
        "LimiteMaxLuxAnab=900",
        "ChecksumRS=",
        "ModuloChiaveRS=",
        "EsponenteChiaveRS=",
        "IDChiaveRS=",
        "DataRegChiaveRS=",
        "CodErrore=",
        "DataMisura=17122026",
        "InizioMisura=101500",
        "FineMisura=102030",
        "Operatore=Niccolò Müller",
        "",
    };
    const Lines lines = ToLines(buffer);
    ASSERT_EQ(kBlock1 + kBlock2 + 1, lines.size());
    EXPECT_EQ(expected, Slice(lines, 0, kBlock1));
}

// One row of the motorcycle table: the inputs that vary and the lines they must give. The block
// leaves out its header, AltezzaAnab and TipoAnab, since these are the same in each row and the
// test puts them back.
struct MotorcycleCase {
    const char* name;
    const char* vehicleClass;
    int headlights;
    wchar_t sx;
    wchar_t dx;
    // Goes into LimiteMinLuxAnab. A value of 0 or below counts as not set: the limit line is then
    // empty, both low-beam lux values are blank and both their verdicts are N, whatever the lamps
    // are.
    int32_t minLowBeam;
    // Goes into LimiteMaxLuxAnab. With 0 the limit line is empty and the left low-beam verdict
    // turns to N, while the lux values and the right verdict stay. The row with minimum 50 and
    // maximum 0 shows it: lux 11 and 22, verdicts R on the right and N on the left.
    int32_t maxLowBeam;
    Lines limits;  // lines 13 to 16 of block 1
    Lines block;   // lines 4 to 19 of block 2
};

// Each condition of the motorcycle block: one and two headlights; Sx and Dx A, B, M; the
// low-beam minimum and maximum set or not; manual marks kept where a line carries its value.
const MotorcycleCase kMotorcycles[] = {
    {"one headlight, Sx A: high-beam limits empty, no high beam", "M", 1, 'A', 0, 50, 900,
     {"LimiteMinLuxAbb=", "LimiteMaxLuxAbb=", "LimiteMinLuxAnab=50", "LimiteMaxLuxAnab=900"},
     {"VertAnabDx=N", "VertAnabUnicoSx=#R", "VertAbbDx=N", "VertAbbUnicoSx=N", "OrizzAnabDx=N",
      "OrizzAnabUnicoSx=R", "OrizzAbbDx=N", "OrizzAbbUnicoSx=N", "IllumLuxAnabDx=",
      "IllumLuxAnabUnicoSx=22", "IllumLuxAbbDx=", "IllumLuxAbbUnicoSx=",
      "EsitoIllumLuxAnabDx=N", "EsitoIllumLuxAnabUnicoSx=I", "EsitoIllumLuxAbbDx=N",
      "EsitoIllumLuxAbbUnicoSx=N"}},
    {"class C, one headlight, Sx B: right orientation follows Dx alone", "C", 1, 'B', 'M', 50,
     900, {"LimiteMinLuxAbb=1000", "LimiteMaxLuxAbb=2500", "LimiteMinLuxAnab=50",
           "LimiteMaxLuxAnab=900"},
     {"VertAnabDx=R", "VertAnabUnicoSx=N", "VertAbbDx=I", "VertAbbUnicoSx=#I", "OrizzAnabDx=I",
      "OrizzAnabUnicoSx=N", "OrizzAbbDx=#I", "OrizzAbbUnicoSx=R", "IllumLuxAnabDx=",
      "IllumLuxAnabUnicoSx=", "IllumLuxAbbDx=", "IllumLuxAbbUnicoSx=44",
      "EsitoIllumLuxAnabDx=N", "EsitoIllumLuxAnabUnicoSx=N", "EsitoIllumLuxAbbDx=N",
      "EsitoIllumLuxAbbUnicoSx=I"}},
    {"one headlight, Sx M, low-beam minimum 0: no low-beam illuminance", "M", 1, 'M', 0, 0, 900,
     {"LimiteMinLuxAbb=1000", "LimiteMaxLuxAbb=2500", "LimiteMinLuxAnab=",
      "LimiteMaxLuxAnab=900"},
     {"VertAnabDx=N", "VertAnabUnicoSx=#R", "VertAbbDx=N", "VertAbbUnicoSx=#I", "OrizzAnabDx=N",
      "OrizzAnabUnicoSx=R", "OrizzAbbDx=N", "OrizzAbbUnicoSx=R", "IllumLuxAnabDx=",
      "IllumLuxAnabUnicoSx=", "IllumLuxAbbDx=", "IllumLuxAbbUnicoSx=44",
      "EsitoIllumLuxAnabDx=N", "EsitoIllumLuxAnabUnicoSx=N", "EsitoIllumLuxAbbDx=N",
      "EsitoIllumLuxAbbUnicoSx=I"}},
    {"two headlights, Sx A and Dx A: low beams only", "M", 2, 'A', 'A', 50, 900,
     {"LimiteMinLuxAbb=", "LimiteMaxLuxAbb=", "LimiteMinLuxAnab=50", "LimiteMaxLuxAnab=900"},
     {"VertAnabDx=R", "VertAnabUnicoSx=#R", "VertAbbDx=N", "VertAbbUnicoSx=N", "OrizzAnabDx=I",
      "OrizzAnabUnicoSx=R", "OrizzAbbDx=N", "OrizzAbbUnicoSx=N", "IllumLuxAnabDx=11",
      "IllumLuxAnabUnicoSx=22", "IllumLuxAbbDx=", "IllumLuxAbbUnicoSx=",
      "EsitoIllumLuxAnabDx=R", "EsitoIllumLuxAnabUnicoSx=I", "EsitoIllumLuxAbbDx=N",
      "EsitoIllumLuxAbbUnicoSx=N"}},
    {"class C, two headlights, Sx A and Dx B", "C", 2, 'A', 'B', 50, 900,
     {"LimiteMinLuxAbb=1000", "LimiteMaxLuxAbb=2500", "LimiteMinLuxAnab=50",
      "LimiteMaxLuxAnab=900"},
     {"VertAnabDx=N", "VertAnabUnicoSx=#R", "VertAbbDx=I", "VertAbbUnicoSx=N", "OrizzAnabDx=N",
      "OrizzAnabUnicoSx=R", "OrizzAbbDx=#I", "OrizzAbbUnicoSx=N", "IllumLuxAnabDx=",
      "IllumLuxAnabUnicoSx=22", "IllumLuxAbbDx=33", "IllumLuxAbbUnicoSx=",
      "EsitoIllumLuxAnabDx=N", "EsitoIllumLuxAnabUnicoSx=I", "EsitoIllumLuxAbbDx=R",
      "EsitoIllumLuxAbbUnicoSx=N"}},
    {"two headlights, both M, low-beam maximum 0: left low-beam verdict N", "M", 2, 'M', 'M', 50,
     0, {"LimiteMinLuxAbb=1000", "LimiteMaxLuxAbb=2500", "LimiteMinLuxAnab=50",
         "LimiteMaxLuxAnab="},
     {"VertAnabDx=R", "VertAnabUnicoSx=#R", "VertAbbDx=I", "VertAbbUnicoSx=#I", "OrizzAnabDx=I",
      "OrizzAnabUnicoSx=R", "OrizzAbbDx=#I", "OrizzAbbUnicoSx=R", "IllumLuxAnabDx=11",
      "IllumLuxAnabUnicoSx=22", "IllumLuxAbbDx=33", "IllumLuxAbbUnicoSx=44",
      "EsitoIllumLuxAnabDx=R", "EsitoIllumLuxAnabUnicoSx=N", "EsitoIllumLuxAbbDx=R",
      "EsitoIllumLuxAbbUnicoSx=I"}},
    {"two headlights, Sx B and Dx M, negative minimum counts as not set", "M", 2, 'B', 'M', -5,
     0, {"LimiteMinLuxAbb=1000", "LimiteMaxLuxAbb=2500", "LimiteMinLuxAnab=",
         "LimiteMaxLuxAnab="},
     {"VertAnabDx=R", "VertAnabUnicoSx=N", "VertAbbDx=I", "VertAbbUnicoSx=#I", "OrizzAnabDx=I",
      "OrizzAnabUnicoSx=N", "OrizzAbbDx=#I", "OrizzAbbUnicoSx=R", "IllumLuxAnabDx=",
      "IllumLuxAnabUnicoSx=", "IllumLuxAbbDx=33", "IllumLuxAbbUnicoSx=44",
      "EsitoIllumLuxAnabDx=N", "EsitoIllumLuxAnabUnicoSx=N", "EsitoIllumLuxAbbDx=R",
      "EsitoIllumLuxAbbUnicoSx=I"}},
};

// A beam the lamp lacks gets N for its verdicts and a blank for its lux. With one headlight the
// right side can still have orientation verdicts, because those follow Dx alone: the row with Sx B
// and Dx M has VertAnabDx=R, yet IllumLuxAnabDx is blank and its verdict is N.
TEST(SecondGenerationLines, MotorcycleLimitsAndBlockFollowTheLamps)
{
    for (const MotorcycleCase& c : kMotorcycles) {
        SCOPED_TRACE(c.name);
        MeasureResults results = Results();
        // Only the low-beam limits change per row. The high-beam ones stay at 1000 and 2500 from
        // the sample, so an empty LimiteMinLuxAbb can come from the lamp kinds alone, as with Sx A
        // and Dx A.
        results.LimiteMinLuxAnab = c.minLowBeam;
        results.LimiteMaxLuxAnab = c.maxLowBeam;
        wxTextFile buffer;
        ASSERT_EQ(overhaul::SIGN_OK,
                  Append(buffer, Vehicle(c.vehicleClass, c.headlights, c.sx, c.dx), results));
        const Lines lines = ToLines(buffer);
        ASSERT_EQ(kBlock1 + kBlock2 + 1, lines.size());
        // Index 12 is the thirteenth line of block 1. For motorcycles the high-beam pair comes
        // before the low-beam pair.
        EXPECT_EQ(c.limits, Slice(lines, 12, 4));
        // The three lines the table leaves out, which with the 16 of the row make the 19 of block
        // 2.
        Lines block = {"[ProvaFariMoto]", "AltezzaAnab=#700", "TipoAnab=A"};
        block.insert(block.end(), c.block.begin(), c.block.end());
        EXPECT_EQ(block, Slice(lines, kBlock1, kBlock2));
    }
}

// A car differs from a motorcycle in three ways: the low-beam limits come first, limits of 0 or
// below are written as numbers and not left empty, and the left-hand keys end in Sx instead of
// UnicoSx.
TEST(SecondGenerationLines, CarWritesEveryLimitAndEveryBeamWhateverTheLamps)
{
    // Holds for both cases below, because neither the limits nor the lamp kinds change what a
    // car's block says. Even with limits of 0 the lux values and their verdicts stay.
    const Lines carBlock = {
        "[ProvaFariAuto]", "AltezzaAnab=#700", "TipoAnab=A", "VertAnabDx=R", "VertAnabSx=#R",
        "VertAbbDx=I", "VertAbbSx=#I", "OrizzAnabDx=I", "OrizzAnabSx=R", "OrizzAbbDx=#I",
        "OrizzAbbSx=R", "IllumLuxAnabDx=11", "IllumLuxAnabSx=22", "IllumLuxAbbDx=33",
        "IllumLuxAbbSx=44", "EsitoIllumLuxAnabDx=R", "EsitoIllumLuxAnabSx=I",
        "EsitoIllumLuxAbbDx=R", "EsitoIllumLuxAbbSx=I"};
    struct CarCase {
        const char* vehicleClass;
        int32_t limits[4];  // min and max low beam, min and max high beam
        Lines expected;
    };
    // The first case has all limits at 0 and the second a negative one. On a motorcycle a low-beam
    // minimum like these would empty its line; here 0 and -5 must appear as they are.
    const CarCase cases[] = {
        {"L", {0, 0, 0, 0},
         {"LimiteMinLuxAnab=0", "LimiteMaxLuxAnab=0", "LimiteMinLuxAbb=0", "LimiteMaxLuxAbb=0"}},
        {"P", {-5, 900, 1000, 2500},
         {"LimiteMinLuxAnab=-5", "LimiteMaxLuxAnab=900", "LimiteMinLuxAbb=1000",
          "LimiteMaxLuxAbb=2500"}},
    };
    for (const CarCase& c : cases) {
        SCOPED_TRACE(c.vehicleClass);
        MeasureResults results = Results();
        results.LimiteMinLuxAnab = c.limits[0];
        results.LimiteMaxLuxAnab = c.limits[1];
        results.LimiteMinLuxAbb = c.limits[2];
        results.LimiteMaxLuxAbb = c.limits[3];
        wxTextFile buffer;
        // One headlight with a low beam only: a car ignores the lamp kinds.
        ASSERT_EQ(overhaul::SIGN_OK, Append(buffer, Vehicle(c.vehicleClass, 1, 'A', 'A'), results));
        const Lines lines = ToLines(buffer);
        ASSERT_EQ(kBlock1 + kBlock2 + 1, lines.size());
        EXPECT_EQ(c.expected, Slice(lines, 12, 4));
        EXPECT_EQ(carBlock, Slice(lines, kBlock1, kBlock2));
    }
}

// Seven digits must come out whole and zero as a plain 0, so a measured zero on a car stays
// distinct from the blank that marks a missing lux value on a motorcycle.
TEST(SecondGenerationLines, IlluminanceHasNoPadding)
{
    MeasureResults results = Results();
    results.AnabDx.IllumLux = 1234567;
    results.AnabSx.IllumLux = 0;
    wxTextFile buffer;
    ASSERT_EQ(overhaul::SIGN_OK, Append(buffer, Vehicle("P", 2, 'M', 'M'), results));
    // In block 2 the header is at 0, then come two general lines, four vertical and four
    // horizontal verdicts, which puts the first lux line at 11.
    EXPECT_EQ("IllumLuxAnabDx=1234567", buffer.GetLine(kBlock1 + 11));
    EXPECT_EQ("IllumLuxAnabSx=0", buffer.GetLine(kBlock1 + 12));
}

// The operator's note is kept, on its one line: a line break or any other control character
// (a pasted TAB) would otherwise make the results writer refuse the whole file.
TEST(SecondGenerationLines, LineBreaksAndControlCharactersInsideTheNoteBecomeBlanks)
{
    // A CR LF pair gives one blank, while every other control character gives one of its own: two
    // LFs in a row leave two blanks, and the bell, 0x1F and 0x7F leave three. Blanks at the edges
    // are kept, not trimmed.
    const struct {
        const char* note;
        const char* line;
    } cases[] = {
        {"first\r\nsecond", "Note=first second"},
        {"first\nsecond\rthird", "Note=first second third"},
        {"two\n\nbreaks", "Note=two  breaks"},
        {"\r\nedges\n", "Note= edges "},
        {"", "Note="},
        {"col1\tcol2", "Note=col1 col2"},
        {"bell\a\x1f\x7f", "Note=bell   "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        wxTextFile buffer;
        ASSERT_EQ(overhaul::SIGN_OK, Append(buffer, Vehicle("L", 2, 'M', 'M'), Results(), c.note));
        // The count and the key at index 8 show that the note took up one line and pushed nothing
        // after it out of place.
        ASSERT_EQ(kBlock1 + kBlock2 + 1, buffer.GetLineCount());
        EXPECT_EQ(c.line, buffer.GetLine(7));
        EXPECT_TRUE(buffer.GetLine(8).StartsWith("NumVersioneProtocollo="));
        // An empty result means no line of the buffer holds a control character, the condition
        // under which the results writer accepts the file.
        EXPECT_EQ("", overhaul::KeyWithControlCharacter(buffer));
    }
}

// --- The signature, checked by openssl -------------------------------------------------------

// What the results file holds: every line in UTF-8 followed by CR LF.
std::string FileBytes(const Lines& lines)
{
    // These are the bytes on disk, not the ones that are signed. The signature test uses them as
    // the candidate that must fail.
    std::string bytes;
    for (const std::string& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

// The "Checksum=" line: the 128-byte signature, the key's id and date, "3", the homologation.
class SignedFile : public ::testing::Test {
protected:
    // The public half comes from key.pem, while signing reads private.xml in the same folder. The
    // two files must hold the same key pair, or each check that expects a valid signature fails.
    void SetUp() override
    {
        if (!crypto_test::OpensslAvailable())
            TAVO_CANNOT_RUN("openssl is not installed");
        ASSERT_TRUE(RunQuiet("openssl rsa -in " +
                             ShellQuote(FixturePath("crypto/rsa1024/key.pem")) + " -pubout -out " +
                             ShellQuote(m_dir.File("public.pem"))));
    }

    // True when openssl accepts the signature of the last line over the candidate bytes.
    bool Verifies(const Lines& lines, const std::string& candidate)
    {
        // The signature comes from the last line and the bytes from the caller, so a test can hold
        // an old signature against altered content. The list must not be empty, and its last line
        // must be the Checksum line.
        return crypto_test::OpensslVerifies(m_dir.File("public.pem"), lines.back(), candidate,
                                            m_dir.Path());
    }

    Lines Written(const VehicleInfo& vehicle, const wxString& note, MeasureResults results)
    {
        // A failed signing is recorded with EXPECT, since ASSERT cannot be used in a function that
        // returns a value. The caller then goes on with lines that lack the Checksum line.
        wxTextFile buffer;
        EXPECT_EQ(overhaul::SIGN_OK, Append(buffer, vehicle, results, note));
        return ToLines(buffer);
    }

    // GoogleTest builds a new fixture object for each test, so each one has its own folder for the
    // public key and for openssl's working files.
    TempDir m_dir;
};

TEST_F(SignedFile, ChecksumLineCarriesSignatureKeyIdDateKindAndHomologation)
{
    const Lines lines = Written(Vehicle("M", 2, 'M', 'M'), "note", Results());
    ASSERT_EQ(kBlock1 + kBlock2 + 1, lines.size());
    const std::string& last = lines.back();
    // 128 signature bytes make 43 Base64 groups of four, or 172 characters. The key id adds 5, the
    // date 8 and the kind 1, which gives 186. With the 9 of the prefix and the 7 of OM12345 the
    // line has 202.
    ASSERT_EQ(std::string("Checksum=").size() + 186 + std::string("OM12345").size(), last.size());
    EXPECT_EQ(0u, last.rfind("Checksum=", 0));
    // Skips the prefix and the signature, so the comparison starts at index 181 and runs to the
    // end of the line.
    EXPECT_EQ("00001" "05122011" "3" "OM12345", last.substr(9 + 172));
    // 128 is 42 times 3 plus 2, and a last group of two bytes ends in exactly one pad character.
    EXPECT_EQ('=', last[9 + 171]);  // 128 bytes: one pad character
    EXPECT_NE('=', last[9 + 170]);
    // Deterministic: the same lines give the same signature.
    EXPECT_EQ(lines, Written(Vehicle("M", 2, 'M', 'M'), "note", Results()));
}

TEST_F(SignedFile, OpensslAcceptsTheWindows1252BytesNotTheUtf8Ones)
{
    for (const char* vehicleClass : {"M", "P"}) {
        SCOPED_TRACE(vehicleClass);
        const Lines lines = Written(Vehicle(vehicleClass, 2, 'M', 'B'),
                                    wxString::FromUTF8("Fari regolati a mano: 5 € di spesa"),
                                    Results());
        const std::string signedBytes = SignedBytes(lines);
        // In Windows-1252 ò is F2 and ü is FC. The CR LF in the search text shows that line ends
        // are part of the signed bytes.
        EXPECT_NE(std::string::npos, signedBytes.find("Operatore=Niccol\xf2 M\xfcller\r\n"));
        EXPECT_NE(std::string::npos, signedBytes.find("spesa\r\n"));
        // The euro sign is the single byte 80 here and three bytes in UTF-8. The blank after the
        // escape also ends it: a d directly behind it would be read as another hex digit.
        EXPECT_NE(std::string::npos, signedBytes.find("5 \x80 di"));
        EXPECT_TRUE(Verifies(lines, signedBytes));

        // Drops the Checksum line, so the two byte strings differ in their encoding alone and the
        // refusal below can have no other cause.
        const Lines unsignedLines(lines.begin(), lines.end() - 1);
        const std::string utf8 = FileBytes(unsignedLines);
        EXPECT_NE(utf8, signedBytes);
        EXPECT_FALSE(Verifies(lines, utf8));
        // The last line is not covered: with it the bytes no longer verify.
        EXPECT_FALSE(Verifies(lines, signedBytes + lines.back() + "\r\n"));
    }
}

TEST_F(SignedFile, ChangingAnyCharacterOfASignedLineBreaksTheSignature)
{
    const Lines lines = Written(Vehicle("M", 2, 'M', 'M'), "Niccolò", Results());
    // The unchanged lines must verify first. Otherwise a broken key or a failing openssl call
    // would make each refusal in the loop look like a pass.
    ASSERT_TRUE(Verifies(lines, SignedBytes(lines)));
    // Stops before the last line, which holds the signature itself and is handled after the loop.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        // A fresh copy each time, so exactly one line differs from what was signed.
        Lines changed = lines;
        if (changed[i].empty())
            changed[i] = " ";  // the empty line between the blocks
        else
            changed[i].back() = changed[i].back() == 'X' ? 'Y' : 'X';
        EXPECT_FALSE(Verifies(changed, SignedBytes(changed)));
    }
    // The homologation number after the signature is not covered.
    Lines changed = lines;
    // Turns OM12345 into OM123459. The signature is read from its place in the line, so text added
    // at the end disturbs neither it nor the signed bytes.
    changed.back() += "9";
    EXPECT_TRUE(Verifies(changed, SignedBytes(changed)));
}

TEST_F(SignedFile, LineTheCodePageCannotRepresentIsLeftOutOfTheSignedBytes)
{
    // Greek omega has no Windows-1252 byte: the note line is written to the file in UTF-8 but
    // adds nothing to the digest, so the signature holds over the other lines alone.
    const wxString note = wxString::FromUTF8("Ω misurato a mano");
    const Lines lines = Written(Vehicle("P", 2, 'M', 'M'), note, Results());
    ASSERT_EQ("Note=Ω misurato a mano", lines[7]);
    std::string unused;
    // Confirms the premise: if this line could be converted, the comparison below would prove
    // nothing about skipped lines.
    ASSERT_FALSE(ToWindows1252(lines[7], unused));

    Lines withoutNote = lines;
    withoutNote.erase(withoutNote.begin() + 7);
    // Equal bytes mean that the line's CR LF is left out together with its text.
    EXPECT_EQ(SignedBytes(lines), SignedBytes(withoutNote));
    EXPECT_TRUE(Verifies(lines, SignedBytes(lines)));
    // The same line in a representable form would have counted.
    Lines representable = lines;
    representable[7] = "Note=O misurato a mano";
    EXPECT_FALSE(Verifies(lines, SignedBytes(representable)));
}

// Some exporters write each key value as a signed number: the 1024-bit modulus then takes 129
// bytes with a leading zero byte, P and Q 65, D 129 when its top bit is set. The key is still a
// 1024-bit key and its file must verify.
TEST_F(SignedFile, KeyWrittenWithLeadingZeroBytesSignsAFileOpensslVerifies)
{
    const wxString folder = FixturePath("crypto/rsa1024-signbyte");
    wxMemoryBuffer n, d, p, q, dp, dq, qp;
    ASSERT_TRUE(GetPrivateKey(n, d, p, q, dp, dq, qp, folder));
    // Checks that the fixture really has the long form, 128 bytes plus the leading zero. With an
    // ordinary key file the test would pass without trying anything new.
    ASSERT_EQ(129u, n.GetDataLen());
    ASSERT_EQ(0, static_cast<const uint8_t*>(n.GetData())[0]);
    ASSERT_EQ(65u, p.GetDataLen());
    // Uses the public key from this folder, not the one SetUp prepared, since the signature is
    // made with this folder's key.
    ASSERT_TRUE(RunQuiet("openssl rsa -in " + ShellQuote(folder + "/key.pem") + " -pubout -out " +
                         ShellQuote(m_dir.File("signbyte.pem"))));

    for (const char* vehicleClass : {"M", "P"}) {
        SCOPED_TRACE(vehicleClass);
        wxTextFile buffer;
        ASSERT_EQ(overhaul::SIGN_OK,
                  Append(buffer, Vehicle(vehicleClass, 2, 'M', 'M'), Results(), "nota", folder));
        const Lines lines = ToLines(buffer);
        EXPECT_TRUE(crypto_test::OpensslVerifies(m_dir.File("signbyte.pem"), lines.back(),
                                                 SignedBytes(lines), m_dir.Path()));
    }
}

// --- Key failures ----------------------------------------------------------------------------

std::string Element(const char* name, const wxMemoryBuffer& value)
{
    return std::string("<") + name + ">" +
           wxBase64Encode(value.GetData(), value.GetDataLen()).utf8_string() + "</" + name + ">";
}

// The parts of a key as raw bytes, read from a fixture so that a test can alter them and write
// them out as a new private.xml.
struct KeyValues {
    wxMemoryBuffer n, d, p, q, dp, dq, qp;
    explicit KeyValues(const wxString& folder)
    {
        // A constructor cannot use ASSERT, so a fixture that cannot be read is reported here and
        // the test goes on.
        EXPECT_TRUE(GetPrivateKey(n, d, p, q, dp, dq, qp, folder));
    }
    std::string Xml(bool withInverseQ = true) const
    {
        // There is no Exponent element: the case with the key rewritten this way still expects
        // SIGN_OK, so signing does without it. Leaving out InverseQ, on the other hand, must lead
        // to SIGN_NO_KEY.
        return "<RSAKeyValue>" + Element("Modulus", n) + Element("D", d) + Element("P", p) +
               Element("Q", q) + Element("DP", dp) + Element("DQ", dq) +
               (withInverseQ ? Element("InverseQ", qp) : std::string()) + "</RSAKeyValue>\n";
    }
};

// Puts zero bytes in front until the value has the given length. The numbers are stored with the
// highest byte first, so the value stays the same. One that is already long enough comes back
// unchanged.
wxMemoryBuffer ZeroPadded(const wxMemoryBuffer& value, size_t length)
{
    wxMemoryBuffer padded;
    for (size_t i = value.GetDataLen(); i < length; ++i)
        padded.AppendByte(0);
    padded.AppendData(value.GetData(), value.GetDataLen());
    return padded;
}

// SIGN_NO_KEY stands for a key that cannot be read in full: no file, a missing element, bad Base64
// or no XML. SIGN_BAD_KEY stands for one that is read but is not 1024 bits long, counted without
// leading zeros. Either way both blocks are written and only the Checksum line is missing.
TEST(SecondGenerationKey, FailuresLeaveTheUnsignedLinesAndTheirCode)
{
    const KeyValues key1024(FixturePath("crypto/rsa1024"));
    // A 512-bit key whose modulus is padded to 128 bytes is still no 1024-bit key.
    KeyValues padded512(FixturePath("crypto/rsa512"));
    padded512.n = ZeroPadded(padded512.n, 128);
    padded512.d = ZeroPadded(padded512.d, 128);
    // The 1024-bit key with leading zero bytes before every value is the same key.
    KeyValues zeros1024(FixturePath("crypto/rsa1024"));
    for (wxMemoryBuffer* value : {&zeros1024.n, &zeros1024.d, &zeros1024.p, &zeros1024.q,
                                  &zeros1024.dp, &zeros1024.dq, &zeros1024.qp})
        *value = ZeroPadded(*value, value->GetDataLen() + 2);

    std::string brokenBase64 = key1024.Xml();
    // The offset skips the three characters of the tag and seven of the Base64 text, so the blank
    // lands inside the value, where trimming the ends would not remove it.
    brokenBase64.insert(brokenBase64.find("<D>") + 10, " ");

    // A case gives the key as XML to write or as a fixture folder. With both empty the folder
    // exists but holds no private.xml.
    const struct {
        const char* name;
        std::string privateXml;  // empty: no file
        wxString folder;         // instead of a written file
        int expected;
    } cases[] = {
        {"no private.xml", "", "", overhaul::SIGN_NO_KEY},
        {"InverseQ missing", key1024.Xml(false), "", overhaul::SIGN_NO_KEY},
        {"D not strict Base64", brokenBase64, "", overhaul::SIGN_NO_KEY},
        {"not XML", "RSAKeyValue", "", overhaul::SIGN_NO_KEY},
        {"2048-bit key", "", FixturePath("crypto/rsa2048"), overhaul::SIGN_BAD_KEY},
        {"512-bit key", "", FixturePath("crypto/rsa512"), overhaul::SIGN_BAD_KEY},
        {"512-bit key padded to 128 bytes", padded512.Xml(), "", overhaul::SIGN_BAD_KEY},
        {"the 1024-bit key with two leading zero bytes on every value", zeros1024.Xml(), "",
         overhaul::SIGN_OK},
        {"the 1024-bit key rewritten", key1024.Xml(), "", overhaul::SIGN_OK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so a key file written by an earlier one cannot be picked up.
        TempDir dir;
        if (!c.privateXml.empty()) {
            ASSERT_TRUE(testing_support::WriteBytes(dir.File("private.xml"), c.privateXml));
        }
        wxTextFile buffer;
        EXPECT_EQ(c.expected, Append(buffer, Vehicle("M", 2, 'M', 'M'), Results(), "",
                                     c.folder.empty() ? dir.Path() : c.folder));
        const bool ok = c.expected == overhaul::SIGN_OK;
        // 47 lines when signed and 46 when not.
        ASSERT_EQ(kBlock1 + kBlock2 + (ok ? 1 : 0), buffer.GetLineCount());
        EXPECT_EQ("[ProvaFariMoto]", buffer.GetLine(kBlock1));
        // Checked in both directions: a signed buffer ends with the Checksum line, and a failed
        // one must not contain even an empty one at its end.
        EXPECT_EQ(ok, buffer.GetLine(buffer.GetLineCount() - 1).StartsWith("Checksum="));
    }
}

// The same folder gives three different results in turn as its key file is copied in, removed and
// replaced. A key kept in memory from the first call would make the second and third return
// SIGN_OK.
TEST(SecondGenerationKey, KeyFileIsReadAnewForEveryFile)
{
    TempDir dir;
    const wxString keyFile = dir.File("private.xml");
    ASSERT_TRUE(wxCopyFile(FixturePath("crypto/rsa1024/private.xml"), keyFile));
    wxTextFile first;
    EXPECT_EQ(overhaul::SIGN_OK, Append(first, Vehicle("P", 2, 'M', 'M'), Results(), "", dir.Path()));
    ASSERT_TRUE(wxRemoveFile(keyFile));
    wxTextFile second;
    EXPECT_EQ(overhaul::SIGN_NO_KEY,
              Append(second, Vehicle("P", 2, 'M', 'M'), Results(), "", dir.Path()));
    ASSERT_TRUE(wxCopyFile(FixturePath("crypto/rsa2048/private.xml"), keyFile));
    wxTextFile third;
    EXPECT_EQ(overhaul::SIGN_BAD_KEY,
              Append(third, Vehicle("P", 2, 'M', 'M'), Results(), "", dir.Path()));
}

}  // namespace
