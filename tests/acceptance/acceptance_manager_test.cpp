/*
 * Drives the acceptance-file manager through loading, content check, structure check and field
 * rules, and pins the exact message a faulty file gets. Most tests edit a valid in-memory file for
 * one vehicle, write it to a temporary path and let a new manager load and validate it. The
 * content check comes first: it reads the disk again through the INI reader and sets the vehicle
 * class. The structure check then walks the lines kept since the load. Rows start at 1 and count
 * empty lines, so an expected row must be looked up at the right moment around an edit.
 */
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

#include <wx/filefn.h>
#include <wx/utils.h>

#include "acceptance/ACCManager.h"
#include "support/acceptance_fixture.h"
#include "support/test_support.h"

using acceptance_testing::AcceptanceFile;
using acceptance_testing::DateText;
using acceptance_testing::Encoding;
using acceptance_testing::Vehicle;
using acceptance_testing::VehicleName;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

// State of one manager after a single load and validation, copied out because the manager ends
// with the helper that made it. The managers in these tests report class 0, 1 or 2, so a -1 shows
// a member that was not filled in.
struct Result {
    bool loaded = false;
    bool valid = false;
    wxString error;      // what Validate handed back
    wxString lastError;  // m_lastError afterwards
    int vehicleClass = -1;
};

// Placed in the caller's string before validation: a valid file must leave it as it was, so
// finding it afterwards proves that nothing was written there.
const wxString kUntouched = "untouched";

// Encodes the file, writes the bytes, then loads and validates them with a fresh manager, so
// nothing carries over from one call to the next. The bytes are read back at the end, which makes
// each test that goes through here also check that validation does not write to the file. With the
// default arguments the file is UTF-8 with CR LF after every line, the last one included.
Result Validated(const AcceptanceFile& file, Encoding encoding = Encoding::Utf8,
           const wxString& eol = "\r\n", bool finalEol = true)
{
    TempDir dir;
    const wxString path = dir.File("26000001.ACC");
    const std::string bytes = file.Bytes(encoding, eol, finalEol);
    EXPECT_TRUE(WriteBytes(path, bytes));
    ACCManager manager(path);
    Result result;
    result.loaded = manager.m_loaded;
    result.error = kUntouched;
    result.valid = manager.Validate(result.error);
    result.lastError = manager.m_lastError;
    // Read after Validate, because the content check inside it sets the class; before that it is
    // 0.
    result.vehicleClass = manager.VehicleClass();
    EXPECT_EQ(ReadBytes(path), bytes) << "validation changed the file";
    return result;
}

// The one error of a file that must fail.
wxString ErrorOf(const AcceptanceFile& file)
{
    // A file that loads but fails must give the same text to the caller and to m_lastError.
    const Result result = Validated(file);
    EXPECT_TRUE(result.loaded);
    EXPECT_FALSE(result.valid);
    EXPECT_EQ(result.error, result.lastError);
    // Should the file pass after all, this marker makes the caller's comparison fail with a
    // readable value instead of the untouched one.
    return result.valid ? wxString("<valid>") : result.error;
}

// Message for a value its rule refuses, with the header in its brackets and the row as counted in
// the file. A blank or TAB at either end of a value has its own wording and is not built here.
wxString ValueNotValid(const wxString& header, const wxString& key, int row)
{
    return wxString::Format("Error in section %s: value of field '%s' not valid at row %d.",
                            header, key, row);
}

// Headers keep their brackets because the section lookup compares them whole: "Prenotazione"
// without brackets is no section to it.
const char kProtocol[] = "[IdentificazioneProtocollo]";
const char kBooking[] = "[Prenotazione]";
const char kVehicle[] = "[DatiLibrettoVeicolo]";
const char kIdentity[] = "[Vis_IdentificazioneVeicolo]";
const char kOutcome[] = "[EsitoComplessivo]";
const char kSteering[] = "[Vis_Sterzo]";
const char kBus[] = "[Vis_CtrlSupplBus]";

// Removes a section: its header, its key lines and the empty line after them.
void RemoveSection(AcceptanceFile& file, const wxString& header)
{
    // A result of 0 stands for a header that is not there. The assertion leaves only this helper,
    // so the calling test goes on with the file unedited.
    const int row = file.RowOfHeader(header);
    ASSERT_NE(row, 0) << header;
    // Each removal moves the following line up into the same row, so the row number stays put
    // while the loop takes the section away. A header at row 10 with three keys and an empty line
    // needs five removals, all of row 10; the next header or the end of the file stops the loop.
    file.RemoveRow(row);
    while (static_cast<size_t>(row) <= file.Lines().size() &&
           !file.Lines()[row - 1].StartsWith("["))
        file.RemoveRow(row);
}

// Three vehicles, seven encodings, three line ends and a last line with or without its end make
// 126 files, and all of them must pass.
TEST(AcceptanceManager, TemplatesAreValidInEveryEncodingAndLineEnd)
{
    const Encoding encodings[] = {Encoding::Utf8,    Encoding::Utf8Bom, Encoding::Latin1,
                                  Encoding::Utf16LE, Encoding::Utf16BE, Encoding::Utf32LE,
                                  Encoding::Utf32BE};
    for (Vehicle vehicle : {Vehicle::Light, Vehicle::Heavy, Vehicle::Bus}) {
        const AcceptanceFile file(vehicle);
        for (Encoding encoding : encodings) {
            for (const char* eol : {"\r\n", "\n", "\r"}) {
                for (bool finalEol : {true, false}) {
                    const Result result = Validated(file, encoding, eol, finalEol);
                    EXPECT_TRUE(result.loaded);
                    EXPECT_TRUE(result.valid)
                        << VehicleName(vehicle) << " encoding " << static_cast<int>(encoding)
                        << ": " << result.error;
                    EXPECT_EQ(result.error, kUntouched);
                    EXPECT_EQ(result.lastError, "");
                    // Heavy vehicle and bus share class 2, so the class alone does not tell
                    // whether the bus section belongs in a file.
                    EXPECT_EQ(result.vehicleClass, vehicle == Vehicle::Light ? 1 : 2);
                }
            }
        }
    }
}

TEST(AcceptanceManager, MixedLineEndsAndEmptyLinesAnywhere)
{
    AcceptanceFile file(Vehicle::Bus);
    file.InsertRow(1, "");
    file.InsertRow(1, "");
    // The row is looked up after the two insertions above, as they moved every line down by two.
    file.InsertRow(file.RowOfHeader(kSteering), "");
    file.Append("");
    file.Append("");
    wxString text;
    const std::vector<wxString>& lines = file.Lines();
    // Cycling in this order keeps each line end distinct, even around empty lines. A line closed
    // by CR is followed by one closed by CR LF, so an empty one there gives CR, CR LF: two line
    // ends. With LF after CR instead, the pair would read as a single CR LF and the empty line
    // would vanish.
    const char* ends[] = {"\r\n", "\n", "\r"};
    for (size_t i = 0; i < lines.size(); ++i)
        text += lines[i] + ends[i % 3];
    TempDir dir;
    const wxString path = dir.File("a.ACC");
    ASSERT_TRUE(WriteBytes(path, std::string(text.utf8_str())));
    ACCManager manager(path);
    wxString error;
    EXPECT_TRUE(manager.Validate(error)) << error;

    // Rows count the empty lines: a fault after them names its row in the file.
    const int row = file.RowOf(kSteering, "GiocoSterzo_22");
    // The row was looked up after the insertions, and this edit changes only the value, so it
    // still holds. The faulty file is written with CR LF throughout, not with the mixed ends used
    // above.
    file.Set(kSteering, "GiocoSterzo_22", "X");
    EXPECT_EQ(ErrorOf(file), ValueNotValid(kSteering, "GiocoSterzo_22", row));
}

// A path that names nothing, a directory and an empty path fail alike. The constructor does not
// throw: the failure shows in m_loaded and m_lastError, and the object can still be asked to
// validate.
TEST(AcceptanceManager, LoadFailures)
{
    TempDir dir;
    const wxString missing = dir.File("missing.ACC");
    for (const wxString& path : {missing, dir.Path(), wxString()}) {
        ACCManager manager(path);
        EXPECT_FALSE(manager.m_loaded);
        EXPECT_EQ(manager.m_lastError,
                  wxString::Format("Error opening the file \"%s\"!", path));
        wxString error;
        EXPECT_FALSE(manager.Validate(error));
        EXPECT_EQ(error, "Acceptance file not yet loaded!");
        // Validate replaces the message of the load with its own, so the path that failed can be
        // read from m_lastError only before this call.
        EXPECT_EQ(manager.m_lastError, "Acceptance file not yet loaded!");
    }

    // A later failed Load leaves the object unloaded again.
    const wxString path = dir.File("a.ACC");
    ASSERT_TRUE(AcceptanceFile(Vehicle::Light).Write(path));
    ACCManager manager(path);
    ASSERT_TRUE(manager.m_loaded);
    // The lines of the good file must not stay in use: a Validate that still worked on them would
    // judge another file than the one asked for last.
    EXPECT_FALSE(manager.Load(missing));
    wxString error;
    EXPECT_FALSE(manager.Validate(error));
    EXPECT_EQ(error, "Acceptance file not yet loaded!");
}

// The lines are in memory since the load, yet validation needs the file again for its content
// check. With the file gone it fails with a message of its own, different from the one for a
// manager that is not loaded.
TEST(AcceptanceManager, FileRemovedBetweenLoadAndValidation)
{
    TempDir dir;
    const wxString path = dir.File("a.ACC");
    ASSERT_TRUE(AcceptanceFile(Vehicle::Heavy).Write(path));
    ACCManager manager(path);
    ASSERT_TRUE(manager.m_loaded);
    ASSERT_TRUE(wxRemoveFile(path));
    wxString error;
    EXPECT_FALSE(manager.Validate(error));
    EXPECT_EQ(error, "Error opening acceptance file: unable to validate the content.");
}

// The two calls on the unchanged file also show that a run leaves no marks behind: were sections
// or keys still counted as seen from the first run, the second would call them duplicates.
TEST(AcceptanceManager, ValidateTwiceRereadsTheFile)
{
    TempDir dir;
    const wxString path = dir.File("a.ACC");
    AcceptanceFile file(Vehicle::Light);
    ASSERT_TRUE(file.Write(path));
    ACCManager manager(path);
    wxString error;
    EXPECT_TRUE(manager.Validate(error));
    EXPECT_TRUE(manager.Validate(error));

    // The content check reads the disk again; the lines stay those of the load.
    file.Set(kProtocol, "Versione", "101");
    ASSERT_TRUE(file.Write(path));
    EXPECT_FALSE(manager.Validate(error));
    EXPECT_EQ(error, "Acceptance file version doesn't match.");
}

// One edit to a valid file and the message it must lead to. The message is a function because its
// rows depend on the file: it gets the file as it was before the edit and has to allow for the
// lines the edit adds.
struct MessageCase {
    const char* what;
    Vehicle vehicle;
    std::function<void(AcceptanceFile&)> edit;
    // The expected message, from the unedited file (for its rows).
    std::function<wxString(const AcceptanceFile&)> message;
};

void RunMessageCases(const std::vector<MessageCase>& cases)
{
    for (const MessageCase& c : cases) {
        AcceptanceFile file(c.vehicle);
        // Must come before the edit, as afterwards the key or header looked up may be gone or sit
        // on another row. An inserted line takes the row of the line it pushes down, so the old
        // row of that neighbour is the expected one; a line placed below its neighbour needs one
        // more.
        const wxString expected = c.message(file);
        c.edit(file);
        // An empty message stands for a file that must pass.
        if (expected.empty()) {
            const Result result = Validated(file);
            EXPECT_TRUE(result.valid) << c.what << ": " << result.error;
        } else {
            // GoogleTest evaluates the streamed part only on failure, so the second validation
            // does not run for a case that passes.
            EXPECT_EQ(ErrorOf(file), expected) << c.what << ": " << ErrorOf(file).utf8_string();
        }
    }
}

auto Valid() { return [](const AcceptanceFile&) { return wxString(); }; }
// For messages that do not depend on the file, either because they have no row or because the edit
// itself fixes it, as with row 1 or 2. The lambda keeps only the pointer, so the text must outlive
// it, as a string literal does.
auto Fixed(const char* message) { return [message](const AcceptanceFile&) { return wxString(message); }; }

// Cases for the stage that runs first. It requires the protocol section with the right date and
// version, an acceptance date of today and a booking no later than that. Where it is more lenient
// than the structure check, the file gets past it and the expected message is the later stage's; a
// missing booking section is such a case.
TEST(AcceptanceManager, ContentCheck)
{
    const wxString today = DateText();
    RunMessageCases({
        {"no protocol section", Vehicle::Light,
         [](AcceptanceFile& f) { RemoveSection(f, kProtocol); },
         Fixed("Acceptance file not compliant: missing section \"IdentificazioneProtocollo\".")},
        {"other protocol date", Vehicle::Light,
         [](AcceptanceFile& f) { f.Set(kProtocol, "Data", "01011999"); },
         Fixed("Acceptance file version doesn't match.")},
        {"other version", Vehicle::Heavy,
         [](AcceptanceFile& f) { f.Set(kProtocol, "Versione", "101"); },
         Fixed("Acceptance file version doesn't match.")},
        {"no version", Vehicle::Bus,
         [](AcceptanceFile& f) { f.RemoveRow(f.RowOf(kProtocol, "Versione")); },
         Fixed("Acceptance file version doesn't match.")},
        {"'!' before the version passes here, as the INI reader takes it, not in the structure",
         Vehicle::Light,
         [](AcceptanceFile& f) {
             // The INI reader of wxWidgets takes a leading '!' as its mark for an entry that
             // cannot be changed, not as part of the name, so the content check finds its version.
             // The structure check splits the raw line and sees a key called "!Versione".
             f.ReplaceRow(f.RowOf(kProtocol, "Versione"), "!Versione=100");
         },
         [](const AcceptanceFile& f) {
             return wxString::Format("Error in section [IdentificazioneProtocollo]: name of field "
                                     "!Versione not valid at row %d.",
                                     f.RowOf(kProtocol, "Versione"));
         }},
        {"blanks around the version pass here, not in the structure", Vehicle::Light,
         [](AcceptanceFile& f) { f.Set(kProtocol, "Versione", " 100 "); },
         [](const AcceptanceFile& f) {
             // The value has a blank at both ends; the leading one is reported.
             return wxString::Format("Error in section [IdentificazioneProtocollo]: value of "
                                     "field 'Versione' at row %d has spaces before itself.",
                                     f.RowOf(kProtocol, "Versione"));
         }},
        {"accepted yesterday", Vehicle::Light,
         [](AcceptanceFile& f) { f.Set(kBooking, "DataAccettazione", DateText(-1)); },
         Fixed("Invalid acceptance date.")},
        {"accepted tomorrow", Vehicle::Heavy,
         [](AcceptanceFile& f) { f.Set(kBooking, "DataAccettazione", DateText(1)); },
         Fixed("Invalid acceptance date.")},
        {"booked today", Vehicle::Light,
         [today](AcceptanceFile& f) { f.Set(kBooking, "DataPrenotazione", today); }, Valid()},
        {"booked tomorrow", Vehicle::Bus,
         [](AcceptanceFile& f) { f.Set(kBooking, "DataPrenotazione", DateText(1)); },
         Fixed("Invalid reservation date: it is later than the acceptance date.")},
        {"acceptance date no date: comparisons skipped", Vehicle::Light,
         [](AcceptanceFile& f) {
             // 31 February has eight digits but is no date. The booking is set to tomorrow, which
             // would be refused as too late if there were an acceptance date to compare it with.
             // As there is none, the content check lets the file pass and the structure check
             // refuses the acceptance date itself.
             f.Set(kBooking, "DataAccettazione", "31022021");
             f.Set(kBooking, "DataPrenotazione", DateText(1));
         },
         [](const AcceptanceFile& f) {
             return ValueNotValid(kBooking, "DataAccettazione", f.RowOf(kBooking, "DataAccettazione"));
         }},
        {"acceptance date of letters", Vehicle::Heavy,
         [](AcceptanceFile& f) { f.Set(kBooking, "DataAccettazione", "ABCDEFGH"); },
         [](const AcceptanceFile& f) {
             return ValueNotValid(kBooking, "DataAccettazione", f.RowOf(kBooking, "DataAccettazione"));
         }},
        {"no booking section", Vehicle::Light,
         [](AcceptanceFile& f) { RemoveSection(f, kBooking); },
         Fixed("Error: missing section '[Prenotazione]'")},
        {"vehicle type trimmed here, blank rejected there", Vehicle::Heavy,
         [](AcceptanceFile& f) { f.Set(kVehicle, "TipoVeicolo", "PESANTE "); },
         [](const AcceptanceFile& f) {
             // The content check trims the value before matching it, so the trailing blank gets
             // past that stage and is caught in the raw line.
             return wxString::Format("Error in section [DatiLibrettoVeicolo]: value of field "
                                     "'TipoVeicolo' at row %d has spaces after itself.",
                                     f.RowOf(kVehicle, "TipoVeicolo"));
         }},
        {"unknown vehicle type", Vehicle::Light,
         [](AcceptanceFile& f) { f.Set(kVehicle, "TipoVeicolo", "leggero"); },
         [](const AcceptanceFile& f) {
             return ValueNotValid(kVehicle, "TipoVeicolo", f.RowOf(kVehicle, "TipoVeicolo"));
         }},
    });
}

// Calls the content check by itself, without the structure check that would refuse some of these
// files. Type and description lose blanks and TABs at both ends, and the match is case-sensitive:
// " PESANTE" followed by a TAB gives class 2, while "pesante" gives 0. An unknown type still
// counts as success here, since refusing it is left to the structure check.
TEST(AcceptanceManager, ContentCheckSetsTheVehicle)
{
    struct Case {
        Vehicle vehicle;
        const char* type;
        const char* description;
        int vehicleClass;
    };
    const Case cases[] = {
        {Vehicle::Light, "LEGGERO", "AUTOVETTURA", 1},
        {Vehicle::Heavy, " PESANTE\t", " AUTOBUS ", 2},
        {Vehicle::Heavy, "pesante", "AUTOBUS", 0},
        {Vehicle::Heavy, "", "", 0},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const wxString path = dir.File("a.ACC");
        AcceptanceFile file(c.vehicle);
        file.Set(kVehicle, "TipoVeicolo", c.type);
        file.Set(kVehicle, "DescrizioneVeicolo", c.description);
        ASSERT_TRUE(file.Write(path));
        ACCManager manager(path);
        // Planted so that the empty string expected below proves that the check clears an older
        // message.
        manager.m_lastError = "stale";
        EXPECT_TRUE(manager.CheckContent());
        EXPECT_EQ(manager.m_lastError, "");
        EXPECT_EQ(manager.VehicleClass(), c.vehicleClass) << c.type;
        // Trim cuts the right end and Trim(false) the left, both in place, here on a temporary
        // copy of the expected text.
        EXPECT_EQ(manager.VehicleDescription(), wxString(c.description).Trim().Trim(false));
    }
}

// Cases for the walk over the loaded lines, top to bottom, which ends at the first fault. Missing
// keys of a section come out when the next header or the end of the file closes it, and missing
// sections come last. Before any section is open, a header that the vehicle does not have is an
// invalid row; later in the file the same header is an invalid section.
TEST(AcceptanceManager, StructureCheck)
{
    RunMessageCases({
        {"key line before any header", Vehicle::Light,
         [](AcceptanceFile& f) {
             // Row 1 is empty and is passed over; the key line at row 2 then belongs to no
             // section.
             f.InsertRow(1, "");
             f.InsertRow(2, "Versione=100");
         },
         Fixed("Error at row 2 in acceptance file: invalid row.")},
        {"header with a trailing blank", Vehicle::Light,
         [](AcceptanceFile& f) { f.ReplaceRow(f.RowOfHeader(kSteering), "[Vis_Sterzo] "); },
         [](const AcceptanceFile& f) {
             // A header must end with its bracket, so the trailing blank makes this line neither a
             // header nor a key line. The next case is alike: a line holding one blank does not
             // count as empty.
             return wxString::Format("Error at row %d in acceptance file: invalid row.",
                                     f.RowOfHeader(kSteering));
         }},
        {"line of one blank", Vehicle::Heavy,
         [](AcceptanceFile& f) { f.InsertRow(f.RowOfHeader(kSteering), " "); },
         [](const AcceptanceFile& f) {
             return wxString::Format("Error at row %d in acceptance file: invalid row.",
                                     f.RowOfHeader(kSteering));
         }},
        {"unknown section", Vehicle::Light,
         [](AcceptanceFile& f) { f.InsertRow(f.RowOfHeader(kSteering), "[Foo]"); },
         [](const AcceptanceFile& f) {
             return wxString::Format(
                 "Error at row %d in acceptance file: invalid section '[Foo]'.",
                 f.RowOfHeader(kSteering));
         }},
        {"bus section in a light vehicle", Vehicle::Light,
         [](AcceptanceFile& f) { f.Append(kBus); },
         [](const AcceptanceFile& f) {
             // An appended line lands one row past the line count of the unedited file.
             return wxString::Format(
                 "Error at row %d in acceptance file: invalid section '[Vis_CtrlSupplBus]'.",
                 static_cast<int>(f.Lines().size() + 1));
         }},
        {"bus section in a lorry", Vehicle::Heavy,
         [](AcceptanceFile& f) { f.InsertRow(f.RowOfHeader(kSteering), kBus); },
         [](const AcceptanceFile& f) {
             return wxString::Format(
                 "Error at row %d in acceptance file: invalid section '[Vis_CtrlSupplBus]'.",
                 f.RowOfHeader(kSteering));
         }},
        {"header that is no section first", Vehicle::Heavy,
         [](AcceptanceFile& f) { f.InsertRow(1, kBus); },
         Fixed("Error at row 1 in acceptance file: invalid row.")},
        {"bus without its section", Vehicle::Bus,
         [](AcceptanceFile& f) { RemoveSection(f, kBus); },
         Fixed("Error: missing section '[Vis_CtrlSupplBus]'")},
        {"section repeated", Vehicle::Light,
         [](AcceptanceFile& f) {
             f.Append(kSteering);
             f.Append("GiocoSterzo_22=R");
         },
         [](const AcceptanceFile& f) {
             // The second header itself is the fault, so the row is that of the header and not of
             // the key line after it.
             return wxString::Format("Duplicated section [Vis_Sterzo] at row %d.",
                                     static_cast<int>(f.Lines().size() + 1));
         }},
        {"key missing, reported at the next header", Vehicle::Light,
         [](AcceptanceFile& f) { f.RemoveRow(f.RowOf(kSteering, "GiocoSterzo_22")); },
         Fixed("Error in section [Vis_Sterzo]: missing field 'GiocoSterzo_22'.")},
        {"key missing in the first section", Vehicle::Light,
         [](AcceptanceFile& f) {
             // [Vis_Sterzo] moved to the top, without one of its keys
             RemoveSection(f, kSteering);
             // These four lines make [Vis_Sterzo] the section the walk opens first, with
             // FissaggioSistemaSterzo_23 left out. The first section must be checked for missing
             // keys when it closes, just like the ones after it.
             f.InsertRow(1, kSteering);
             f.InsertRow(2, "StatoMeccanicoSterzo_21=R");
             f.InsertRow(3, "GiocoSterzo_22=R");
             f.InsertRow(4, "CuscinettiRuota_24=R");
         },
         Fixed("Error in section [Vis_Sterzo]: missing field 'FissaggioSistemaSterzo_23'.")},
        {"key missing in the last section", Vehicle::Heavy,
         [](AcceptanceFile& f) { f.RemoveRow(f.RowOf(kOutcome, "DataEffettiva")); },
         Fixed("Error in section [EsitoComplessivo]: missing field 'DataEffettiva'.")},
        {"missing key of the last section before a missing section", Vehicle::Heavy,
         [](AcceptanceFile& f) {
             // Two faults wait at the end of the file: a key missing from the section still open
             // and a section that is absent. The open section is closed first, so its key is
             // reported. The row of Note is looked up after the section is gone, because that
             // removal has shifted the lines.
             RemoveSection(f, kSteering);
             f.RemoveRow(f.RowOf(kOutcome, "Note"));
         },
         Fixed("Error in section [EsitoComplessivo]: missing field 'Note'.")},
        {"blank before the equals sign", Vehicle::Light,
         [](AcceptanceFile& f) { f.ReplaceRow(f.RowOf(kVehicle, "Targa"), "Targa =AB123CD"); },
         [](const AcceptanceFile& f) {
             // The two blanks after Targa are meant: the name is everything before the equals
             // sign, here with its own trailing blank, and the message adds another.
             return wxString::Format("Error in section [DatiLibrettoVeicolo]: name of field "
                                     "Targa  not valid at row %d.",
                                     f.RowOf(kVehicle, "Targa"));
         }},
        {"key of another section", Vehicle::Light,
         [](AcceptanceFile& f) { f.InsertRow(f.RowOf(kBooking, "Note"), "Targa=AB123CD"); },
         [](const AcceptanceFile& f) {
             return wxString::Format(
                 "Error in section [Prenotazione]: name of field Targa not valid at row %d.",
                 f.RowOf(kBooking, "Note"));
         }},
        {"key of the other vehicle class", Vehicle::Light,
         [](AcceptanceFile& f) { f.InsertRow(f.RowOf(kIdentity, "Targa_91"), "Targa_101=R"); },
         [](const AcceptanceFile& f) {
             return wxString::Format("Error in section [Vis_IdentificazioneVeicolo]: name of "
                                     "field Targa_101 not valid at row %d.",
                                     f.RowOf(kIdentity, "Targa_91"));
         }},
        {"key names are case-sensitive", Vehicle::Bus,
         [](AcceptanceFile& f) { f.ReplaceRow(f.RowOf(kBooking, "Citta"), "citta=TORINO"); },
         [](const AcceptanceFile& f) {
             return wxString::Format(
                 "Error in section [Prenotazione]: name of field citta not valid at row %d.",
                 f.RowOf(kBooking, "Citta"));
         }},
        {"key twice, found before its value is looked at", Vehicle::Heavy,
         [](AcceptanceFile& f) { f.InsertRow(f.RowOf(kBooking, "Sesso") + 1, "Sesso=XYZ"); },
         [](const AcceptanceFile& f) {
             // The added line goes below the original, hence one row more. XYZ would break the
             // rule for Sesso as well, so this message proves that duplicates are looked for
             // before values.
             return wxString::Format(
                 "Error in section [Prenotazione]: duplicated field 'Sesso' at row %d.",
                 f.RowOf(kBooking, "Sesso") + 1);
         }},
        {"blank after the equals sign", Vehicle::Light,
         [](AcceptanceFile& f) { f.Set(kVehicle, "Targa", " AB123CD"); },
         [](const AcceptanceFile& f) {
             return wxString::Format("Error in section [DatiLibrettoVeicolo]: value of field "
                                     "'Targa' at row %d has spaces before itself.",
                                     f.RowOf(kVehicle, "Targa"));
         }},
        {"TAB before a value", Vehicle::Light,
         [](AcceptanceFile& f) { f.Set(kSteering, "GiocoSterzo_22", "\tR"); },
         [](const AcceptanceFile& f) {
             return wxString::Format("Error in section [Vis_Sterzo]: value of field "
                                     "'GiocoSterzo_22' at row %d has TAB characters before "
                                     "itself.",
                                     f.RowOf(kSteering, "GiocoSterzo_22"));
         }},
        {"TAB after a value", Vehicle::Bus,
         [](AcceptanceFile& f) { f.Set(kBus, "Riscaldamento_92", "R\t"); },
         [](const AcceptanceFile& f) {
             return wxString::Format("Error in section [Vis_CtrlSupplBus]: value of field "
                                     "'Riscaldamento_92' at row %d has TAB characters after "
                                     "itself.",
                                     f.RowOf(kBus, "Riscaldamento_92"));
         }},
        {"blank before a TAB: the blank is met first", Vehicle::Light,
         [](AcceptanceFile& f) { f.Set(kOutcome, "Note", " x\t"); },
         [](const AcceptanceFile& f) {
             return wxString::Format("Error in section [EsitoComplessivo]: value of field "
                                     "'Note' at row %d has spaces before itself.",
                                     f.RowOf(kOutcome, "Note"));
         }},
        {"value keeps everything after the first equals sign", Vehicle::Light,
         [](AcceptanceFile& f) { f.Set(kBooking, "CAP", "10121="); },
         [](const AcceptanceFile& f) { return ValueNotValid(kBooking, "CAP", f.RowOf(kBooking, "CAP")); }},
        {"equals sign inside a free value", Vehicle::Light,
         [](AcceptanceFile& f) { f.Set(kOutcome, "Note", "A=B=C"); }, Valid()},
        {"first error in file order wins", Vehicle::Light,
         [](AcceptanceFile& f) {
             // The three faults are planted in another order than the one they have in the file.
             // [Prenotazione] stands before [Vis_Sterzo] and the unknown header is at the very
             // end, so Sesso must be reported even though it was edited second.
             f.Set(kSteering, "GiocoSterzo_22", "X");
             f.Set(kBooking, "Sesso", "X");
             f.Append("[Foo]");
         },
         [](const AcceptanceFile& f) { return ValueNotValid(kBooking, "Sesso", f.RowOf(kBooking, "Sesso")); }},
    });
}

// When several keys of a section are missing, the report names the lowest one in code-unit order,
// where upper case sorts before lower case: CAP comes before Citta. Each round keeps one name more
// than the last. With two kept, CAP and Citta stay in the file and CognomeDenominazione is
// reported.
TEST(AcceptanceManager, FirstMissingKeyIsFirstInCodeUnitOrder)
{
    const char* order[] = {"CAP", "Citta", "CognomeDenominazione", "DataAccettazione",
                           "DataNascita", "DataPrenotazione"};
    for (size_t kept = 0; kept < 6; ++kept) {
        AcceptanceFile file(Vehicle::Light);
        // Remove every key of [Prenotazione] except the first `kept` ones of the order.
        const int header = file.RowOfHeader(kBooking);
        std::vector<wxString> keep(order, order + kept);
        // Walks the section up to the empty line that closes it. The row advances only past a key
        // that is kept, as a removal brings the next line up into the same row.
        for (int row = header + 1; !file.Lines()[row - 1].empty();) {
            const wxString key = file.Lines()[row - 1].BeforeFirst('=');
            if (std::find(keep.begin(), keep.end(), key) == keep.end())
                file.RemoveRow(row);
            else
                ++row;
        }
        // The first four rounds also drop DataAccettazione. The content check then has no date to
        // compare and lets the file through, which leaves the missing key for the structure check
        // to report.
        EXPECT_EQ(ErrorOf(file),
                  wxString::Format("Error in section [Prenotazione]: missing field '%s'.",
                                   order[kept]));
    }
}

// Leaves only the keys every vehicle class has: without [DatiLibrettoVeicolo] the class is 0.
void DropClassKeys(AcceptanceFile& file)
{
    TempDir dir;
    // The file does not exist, so the load fails and the class stays 0. The field lookup works
    // without a loaded file and then gives the keys for class 0.
    const ACCManager classless(dir.File("none.ACC"));
    ACCManager::FieldMap fields;
    for (int row = 1; static_cast<size_t>(row) <= file.Lines().size();) {
        const wxString line = file.Lines()[row - 1];
        // Each header replaces the map with the keys of its section, against which the key lines
        // below it are compared. A removed line brings the next one up, hence the continue without
        // moving on; empty lines and known keys stay.
        if (line.StartsWith("[")) {
            classless.GetSectionFields(line, fields);
        } else if (line.Contains("=") && !fields.count(line.BeforeFirst('='))) {
            file.RemoveRow(row);
            continue;
        }
        ++row;
    }
}

TEST(AcceptanceManager, FirstMissingSectionIsFirstInCodeUnitOrder)
{
    AcceptanceFile classless(Vehicle::Light);
    for (const char* header : {kSteering, kVehicle, kOutcome})
        RemoveSection(classless, header);
    // With its vehicle section removed the file has class 0, and a key that belongs to one vehicle
    // class would be refused as an unknown name long before the end of the file. Such keys have to
    // go, or the walk would not get as far as the missing sections.
    DropClassKeys(classless);
    EXPECT_EQ(ErrorOf(classless), "Error: missing section '[DatiLibrettoVeicolo]'");

    struct Case {
        std::vector<const char*> removed;
        const char* reported;
    };
    // The section reported is the lowest by name of those removed: E before P before V, and among
    // the Vis_ sections A before S before V. In none of these lists is it the one removed first,
    // so the order of removal cannot be what decides.
    const Case cases[] = {
        {{kSteering, kOutcome, kBooking}, "[EsitoComplessivo]"},
        {{"[Vis_Visibilita]", kBooking}, "[Prenotazione]"},
        {{"[Vis_Visibilita]", kSteering, "[Vis_AltriEquipaggiamenti]"},
         "[Vis_AltriEquipaggiamenti]"},
        {{"[Vis_Visibilita]", kSteering}, "[Vis_Sterzo]"},
    };
    for (const Case& c : cases) {
        AcceptanceFile file(Vehicle::Bus);
        for (const char* header : c.removed)
            RemoveSection(file, header);
        EXPECT_EQ(ErrorOf(file), wxString::Format("Error: missing section '%s'", c.reported));
    }
}

// One value put into an otherwise valid file, and whether that file must still pass.
struct FieldCase {
    Vehicle vehicle;
    const char* header;
    const char* key;
    wxString value;
    bool accepted;
};

// Validates one file per value, so a refusal can be pinned to that value and must name its key and
// row. Rules go by section and key together: Note takes 160 characters in [Prenotazione] but 500
// pass in [EsitoComplessivo], and an empty Operatore is refused in [Prenotazione] but accepted in
// [Vis_IdentificazioneVeicolo].
TEST(AcceptanceManager, FieldRules)
{
    // The limits of several date fields move with the day of the run. DataNascita, DataRilascio
    // and DataUltimaRev take yesterday and refuse today; DataControlli does the reverse.
    const wxString today = DateText();
    const wxString yesterday = DateText(-1);
    // Lengths are counted in UTF-16 code units, and this character takes two. Ten of them fill the
    // 20 of Nome, so one more letter is refused; 80 fill the 160 of Note, while 81 make 162 and
    // fail.
    const wxString emoji(L"\U0001F600");
    auto repeat = [](const wxString& s, int n) {
        wxString out;
        for (int i = 0; i < n; ++i)
            out += s;
        return out;
    };
    const Vehicle L = Vehicle::Light, H = Vehicle::Heavy, B = Vehicle::Bus;
    // Dates and times must exist: 31042020 would be 31 April and fails, 235959 passes and 240000
    // does not. PotMaxkW may be empty, but a number needs the dot and two decimals: 44.00 and .50
    // pass, 44 and 44.5 fail. The vehicle can matter too, as AUTOVETTURA is refused as the
    // description of a heavy one.
    std::vector<FieldCase> cases = {
        {L, kBooking, "DataPrenotazione", "31042020", false},
        {L, kBooking, "Ora", "235959", true},
        {L, kBooking, "Ora", "240000", false},
        {L, kBooking, "Operatore", "", false},
        {L, kBooking, "Operatore", wxString(50, 'A'), true},
        {L, kBooking, "Operatore", wxString(51, 'A'), false},
        {L, kBooking, "Linea", "12", true},
        {L, kBooking, "Linea", "123", false},
        {L, kBooking, "Linea", "", false},
        {L, kBooking, "Linea", "A", false},
        {L, kBooking, "TipoRevisione", "STRAORDINARIE", true},
        {L, kBooking, "TipoRevisione", "annuali", false},
        {L, kBooking, "CognomeDenominazione", wxString(25, 'B'), true},
        {L, kBooking, "CognomeDenominazione", wxString(26, 'B'), false},
        {L, kBooking, "CognomeDenominazione", "", false},
        {L, kBooking, "Nome", "", true},
        {L, kBooking, "Nome", repeat(emoji, 10), true},   // 20 code units
        {L, kBooking, "Nome", repeat(emoji, 10) + "A", false},
        {L, kBooking, "Sesso", "M", true},
        {L, kBooking, "Sesso", "", true},
        {L, kBooking, "Sesso", "m", false},
        {L, kBooking, "DataNascita", yesterday, true},
        {L, kBooking, "DataNascita", today, false},
        {L, kBooking, "DataNascita", "", true},
        {L, kBooking, "LuogoNascita", wxString(26, 'C'), false},
        {L, kBooking, "ProvinciaNascita", "", true},
        {L, kBooking, "ProvinciaNascita", "T", false},
        {L, kBooking, "ProvinciaNascita", "to", false},
        {L, kBooking, "Indirizzo", "", false},
        {L, kBooking, "Indirizzo", wxString(31, 'D'), false},
        {L, kBooking, "CAP", "1012", false},
        {L, kBooking, "CAP", "1012A", false},
        {L, kBooking, "Citta", "", false},
        {L, kBooking, "Provincia", "", false},
        {L, kBooking, "Provincia", "To", false},
        {L, kBooking, "Telefono", wxString(17, '1'), true},
        {L, kBooking, "Telefono", wxString(18, '1'), false},
        {L, kBooking, "Note", wxString(160, 'n'), true},
        {L, kBooking, "Note", wxString(161, 'n'), false},
        {L, kBooking, "Note", repeat(emoji, 80), true},
        {L, kBooking, "Note", repeat(emoji, 81), false},
        {L, kVehicle, "DescrizioneVeicolo", "MOTOCICLO", true},
        {H, kVehicle, "DescrizioneVeicolo", "AUTOVETTURA", false},
        {H, kVehicle, "DescrizioneVeicolo", "TRATTORE PER SEMIRIMORCHIO", true},
        {L, kVehicle, "Targa", "1234", true},
        {L, kVehicle, "Targa", "ABCDE12345", true},
        {L, kVehicle, "Targa", "ab123cd", false},
        {L, kVehicle, "Targa", "AB 123", false},
        {L, kVehicle, "Targa", "AB-123", false},
        {L, kVehicle, "Targa", "ABC", false},
        {L, kVehicle, "Targa", "ABCDE123456", false},
        {L, kVehicle, "Telaio", "", false},
        {L, kVehicle, "Telaio", wxString(21, 'Z'), false},
        {L, kVehicle, "Fabbrica", "", false},
        {L, kVehicle, "Tipo", wxString(51, 'T'), false},
        {L, kVehicle, "TipoMotore", "", true},
        {L, kVehicle, "NumOmologazione", "", false},
        {L, kVehicle, "AnnoPrimaImm", "12", false},
        {L, kVehicle, "AnnoPrimaImm", "20a2", false},
        {L, kVehicle, "DataRilascio", yesterday, true},
        {L, kVehicle, "DataRilascio", today, false},
        {L, kVehicle, "DataRilascio", "", false},
        {L, kVehicle, "DataUltimaRev", "", true},
        {L, kVehicle, "DataUltimaRev", today, false},
        {L, kVehicle, "DataUltimaRev", yesterday, true},
        {L, kVehicle, "Alimentazione_1", "NESSUNA", false},
        {L, kVehicle, "Alimentazione_1", "BENZINA<86", true},
        {L, kVehicle, "Alimentazione_1", "BENZINA< 86", true},
        {L, kVehicle, "Alimentazione_2", "NESSUNA", true},
        {L, kVehicle, "Alimentazione_2", "GPL", true},
        {L, kVehicle, "Alimentazione_2", "gpl", false},
        {L, kVehicle, "Km", "", true},
        {L, kVehicle, "Km", "1234567", false},
        {L, kVehicle, "Tara", "123456", false},
        {L, kVehicle, "MassaComplessiva", "12a", false},
        {L, kVehicle, "Cilindrata", "", true},
        {L, kVehicle, "PotMaxkW", "", true},
        {L, kVehicle, "PotMaxkW", "44.00", true},
        {L, kVehicle, "PotMaxkW", ".50", true},
        {L, kVehicle, "PotMaxkW", "44", false},
        {L, kVehicle, "PotMaxkW", "44.5", false},
        {L, kVehicle, "PotMaxkW", "123.45", true},  // the dot counts: six characters at most
        {L, kVehicle, "PotMaxkW", "1234.56", false},
        {L, kVehicle, "PotFiscaleCV", "1234", false},
        {L, kVehicle, "Decibel", "", true},
        {L, kVehicle, "GiriMotoredB", "12345", false},
        {L, kVehicle, "Veicolo4WD", "S", true},
        {L, kVehicle, "Veicolo4WD", "", false},
        {L, kVehicle, "Veicolo4WD", "SN", false},
        {L, kVehicle, "ImpiantoABS", "X", false},
        {L, kVehicle, "NumTotalePosti", "", false},
        {L, kVehicle, "NumTotalePosti", "1000", false},
        {L, kVehicle, "FrenoSoccorso", "HT", true},
        {L, kVehicle, "FrenoSoccorso", "ht", false},
        {L, kVehicle, "FrenoStazionamento", "PIEDE", false},
        {H, kVehicle, "NumTotaleAssi", "", false},
        {H, kVehicle, "NumTotaleAssi", "10", false},
        {H, kVehicle, "NumAssiStazionamento", "A", false},
        {L, kIdentity, "DataControlli", "", true},
        {L, kIdentity, "DataControlli", today, true},
        {L, kIdentity, "DataControlli", yesterday, false},
        {L, kIdentity, "OraInizioControlli", "", true},
        {L, kIdentity, "OraFineControlli", "250000", false},
        {L, kIdentity, "Targa_91", "", true},
        {L, kIdentity, "Targa_91", "r", false},
        {L, kIdentity, "Telaio_92", "RR", false},
        {H, kIdentity, "Telaio_102", "X", false},
        {H, kIdentity, "Operatore", wxString(51, 'O'), false},
        {H, kIdentity, "Operatore", "", true},
        {L, kOutcome, "EsitoRevisione", "R", false},
        {L, kOutcome, "DataEffettiva", "anything at all, even #;[]", true},
        {L, kOutcome, "Note", wxString(500, 'x'), true},
        {L, "[Vis_DispositiviFrenatura]", "EfficienzaFrenoServizio_112", "r", false},
        {H, "[Vis_DispositiviFrenatura]", "EfficienzaFrenoStaz_132", "I", true},
        {L, kSteering, "CuscinettiRuota_24", "RR", false},
        {L, "[Vis_Visibilita]", "Vetri_32", "E", true},
        {L, "[Vis_ImpiantoElettrico]", "Catarifrangenti_427", "X", false},
        {H, "[Vis_ImpiantoElettrico]", "Catarinfrangenti_48", "X", false},
        {L, "[Vis_AssiRuotePneumaticiSospensioni]", "Assi_51", "1", false},
        {H, "[Vis_TelaioElementiFissatiTelaio]", "Predellini_626", "a", false},
        {L, "[Vis_AltriEquipaggiamenti]", "FissaggioBatteria_72", "", true},
        {L, "[Vis_EffettiNocivi]", "GasScarico_82", "N", false},
        {B, kBus, "IllumInterna_95", "X", false},
        {B, kBus, "IllumInterna_95", "", true},
    };
    // Every value with a length or digit count: the longest passes, one character more fails.
    const struct {
        Vehicle vehicle;
        const char* header;
        const char* key;
        char fill;  // a character the rest of the key's rule takes
        // Covers the upper end only. A lower limit has its own entries in the table above: Targa
        // passes with four characters and fails with three, and CAP fails with four digits.
        size_t longest;
    } limits[] = {
        {L, kBooking, "Operatore", 'A', 50},
        {L, kBooking, "Linea", '1', 2},
        {L, kBooking, "CognomeDenominazione", 'B', 25},
        {L, kBooking, "Nome", 'N', 20},
        {L, kBooking, "LuogoNascita", 'C', 25},
        {L, kBooking, "ProvinciaNascita", 'T', 2},
        {L, kBooking, "Indirizzo", 'D', 30},
        {L, kBooking, "CAP", '1', 5},
        {L, kBooking, "Citta", 'C', 25},
        {L, kBooking, "Provincia", 'T', 2},
        {L, kBooking, "Telefono", '1', 17},
        {L, kBooking, "Note", 'n', 160},
        {L, kVehicle, "Targa", 'A', 10},
        {L, kVehicle, "Telaio", 'Z', 20},
        {L, kVehicle, "Fabbrica", 'F', 50},
        {L, kVehicle, "Tipo", 'T', 50},
        {L, kVehicle, "TipoMotore", 'M', 50},
        {L, kVehicle, "NumOmologazione", 'O', 50},
        {L, kVehicle, "AnnoPrimaImm", '2', 4},
        {L, kVehicle, "Km", '9', 6},
        {L, kVehicle, "Tara", '9', 5},
        {L, kVehicle, "MassaComplessiva", '9', 5},
        {L, kVehicle, "MassaRimorchiabile", '9', 5},
        {L, kVehicle, "Cilindrata", '9', 5},
        {L, kVehicle, "PotFiscaleCV", '9', 3},
        {L, kVehicle, "Decibel", '9', 3},
        {L, kVehicle, "GiriMotoredB", '9', 4},
        {L, kVehicle, "Veicolo4WD", 'S', 1},
        {L, kVehicle, "ImpiantoABS", 'N', 1},
        {L, kVehicle, "NumTotalePosti", '9', 3},
        {L, kVehicle, "NumTotaleAssi", '3', 1},
        {L, kVehicle, "NumAssiStazionamento", '1', 1},
        {L, kIdentity, "Operatore", 'O', 50},
    };
    for (const auto& l : limits) {
        // For CAP, with '1' and 5, the two entries become 11111, which must pass, and 111111,
        // which must fail.
        cases.push_back({l.vehicle, l.header, l.key, wxString(l.longest, l.fill), true});
        cases.push_back({l.vehicle, l.header, l.key, wxString(l.longest + 1, l.fill), false});
    }
    for (const FieldCase& c : cases) {
        AcceptanceFile file(c.vehicle);
        // Looked up in the valid file; setting a value leaves its line where it is, so the row
        // also fits the edited file.
        const int row = file.RowOf(c.header, c.key);
        file.Set(c.header, c.key, c.value);
        const Result result = Validated(file);
        if (c.accepted)
            EXPECT_TRUE(result.valid) << c.key << "='" << c.value << "': " << result.error;
        else
            EXPECT_EQ(result.error, ValueNotValid(c.header, c.key, row))
                << c.key << "='" << c.value << "'";
    }
}

// A value that passes its rule as written can still hold a line break once the INI reader has
// unescaped it ("\n") or expanded a variable in it: the readers of the measurement would then
// carry it into the results file. Such a file is refused, naming the section and the key.
TEST(AcceptanceManager, ControlCharactersOnceReadAreRefused)
{
    // Both ways of naming the variable below expand to this text. It brings a real line break and
    // what looks like a second key line into the value, although the file itself holds only the
    // variable's name.
    wxSetEnv("TAVO_TEST_TWO_LINES", "ROSSI\nEsito=R");
    const Vehicle L = Vehicle::Light, B = Vehicle::Bus;
    // A doubled backslash in these literals is a single one in the file, so the line break is
    // written as a backslash and an n, two printable characters. The value of Telaio with that
    // escape is 15 characters as written, within its limit of 20, and its rule accepts it; the
    // fault appears only once the escape is read.
    const FieldCase cases[] = {
        {L, kBooking, "Operatore", "ROSSI MARIO\\nEsito=R", false},
        {L, kBooking, "Operatore", "ROSSI MARIO\\r\\nEsito=R", false},
        {L, kBooking, "Operatore", "ROSSI\\tMARIO", false},
        {L, kBooking, "Operatore", "$TAVO_TEST_TWO_LINES", false},
        {L, kBooking, "Operatore", "${TAVO_TEST_TWO_LINES}", false},
        {L, kBooking, "Note", "UNO\tDUE", false},  // a TAB as written, inside the value
        {L, kVehicle, "Telaio", "ZFA\\n1880000012", false},
        {L, kVehicle, "Fabbrica", "FIAT\\r[ProvaFari]", false},
        {L, kIdentity, "Operatore", "BIANCHI\\nLUCIA", false},
        {B, kOutcome, "Note", "NOTA\\nEsito=R", false},
        // What the reader makes of other escapes holds no control character.
        {L, kBooking, "Operatore", "ROSSI \\\\ MARIO", true},
        {L, kBooking, "Operatore", "O\\\"NEILL", true},
        {L, kBooking, "Operatore", "ROSSI\\xMARIO", true},
        {L, kVehicle, "Telaio", "ZFA\\\\N1880000012", true},
        {L, kBooking, "Operatore", "$TAVO_TEST_NOT_SET", true},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << "=" << c.value);
        AcceptanceFile file(c.vehicle);
        file.Set(c.header, c.key, c.value);
        const Result result = Validated(file);
        // The message expected here gives the section and the key but no row, unlike the one for a
        // value that breaks its rule.
        if (c.accepted)
            EXPECT_TRUE(result.valid) << result.error;
        else
            EXPECT_EQ(result.error,
                      wxString::Format("Error in section %s: value of field '%s' holds a control "
                                       "character once read.",
                                       c.header, c.key));
    }
    // The environment belongs to the whole process, so a variable left set would still be there
    // for tests that run later.
    wxUnsetEnv("TAVO_TEST_TWO_LINES");
}

// Calls the validators of single fields on a manager whose load failed, which shows that they need
// no file. State still matters for some: the vehicle description is judged by the vehicle class,
// and at class 0 none of the three descriptions tried here is accepted.
TEST(AcceptanceManager, ValidatorsAlone)
{
    TempDir dir;
    ACCManager manager(dir.File("missing.ACC"));  // vehicle class 0 until a content check
    EXPECT_EQ(manager.VehicleClass(), 0);
    for (const char* description : {"AUTOVETTURA", "AUTOCARRO", "AUTOBUS"})
        EXPECT_FALSE(manager.CheckDatiLibrettoVeicoloField("DescrizioneVeicolo", description));
    // Validators that look at names reject names they do not know.
    EXPECT_FALSE(manager.CheckPrenotazioneField("Targa", "AB123CD"));
    // The trailing blank makes this another name: field names are compared whole, without
    // trimming.
    EXPECT_FALSE(manager.CheckIdentificazioneProtocolloField("Versione ", "100"));
    EXPECT_FALSE(manager.CheckDatiLibrettoVeicoloField("Foo", ""));
    EXPECT_TRUE(manager.CheckIdentificazioneProtocolloField("Data", "02111999"));
}

TEST(AcceptanceManager, SectionFieldsPerVehicleClass)
{
    TempDir dir;
    struct Case {
        Vehicle vehicle;
        const char* header;
        size_t count;
    };
    // The number of keys can depend on the class: [Vis_ImpiantoElettrico] has 22 for a light
    // vehicle and 33 for a heavy one. The lookup goes by class alone, so the heavy vehicle's
    // manager also gives the 5 keys of the bus section, although the structure check refuses that
    // section in a lorry.
    const Case cases[] = {
        {Vehicle::Light, kBooking, 18},
        {Vehicle::Light, kVehicle, 29},
        {Vehicle::Light, "[Vis_ImpiantoElettrico]", 22},
        {Vehicle::Heavy, "[Vis_ImpiantoElettrico]", 33},
        {Vehicle::Heavy, kBus, 5},
        {Vehicle::Light, kIdentity, 6},
    };
    for (const Case& c : cases) {
        const wxString path = dir.File(wxString(VehicleName(c.vehicle)) + ".ACC");
        ASSERT_TRUE(AcceptanceFile(c.vehicle).Write(path));
        ACCManager manager(path);
        // Needed before the lookup, because it sets the class; a manager that has only loaded its
        // file is still at 0.
        ASSERT_TRUE(manager.CheckContent());
        // The planted entry must vanish. If the lookup added to the map instead of replacing it,
        // the count would be one too high and the true flag would fail the loop below.
        ACCManager::FieldMap fields{{"stale", true}};
        EXPECT_TRUE(manager.GetSectionFields(c.header, fields)) << c.header;
        EXPECT_EQ(fields.size(), c.count) << c.header;
        for (const auto& field : fields)
            EXPECT_FALSE(field.second);
    }

    // Reuses the file the loop wrote for the light vehicle, so this depends on VehicleName giving
    // "light" and on a light case having run.
    const wxString path = dir.File("light.ACC");
    ACCManager manager(path);
    ASSERT_TRUE(manager.CheckContent());
    ACCManager::FieldMap fields{{"stale", true}};
    EXPECT_FALSE(manager.GetSectionFields(kBus, fields));
    // A failed lookup empties the map, so a caller cannot go on with the keys of the section it
    // asked for earlier.
    EXPECT_TRUE(fields.empty());
    EXPECT_FALSE(manager.GetSectionFields("Prenotazione", fields));
    EXPECT_FALSE(manager.GetSectionFields("[prenotazione]", fields));
    // The odd spellings of the format, exactly.
    ASSERT_TRUE(manager.GetSectionFields("[Vis_ImpiantoElettrico]", fields));
    // The light vehicle's key has no n before the f, while the heavy one's, Catarinfrangenti_48,
    // does. Making the two spellings agree would turn a key of valid files into an unknown name.
    EXPECT_EQ(fields.count("Catarifrangenti_427"), 1u);
    ASSERT_TRUE(manager.GetSectionFields("[DatiLibrettoVeicolo]", fields));
    EXPECT_EQ(fields.count("GiriMotoredB"), 1u);
    EXPECT_EQ(fields.count("PotMaxkW"), 1u);
}

}  // namespace
