// The steps before the measurement: vehicle data, the "ID" record, the "ST" exchange and the
// overhaul's initialisation vector.
#include <functional>
#include <gtest/gtest.h>
#include <wx/datetime.h>
#include <wx/filename.h>

#include "support/crypto_test_util.h"
#include "measurement/overhaul.h"
#include "support/sample_records.h"
#include "support/test_support.h"

namespace {

using testing_support::TempDir;

// ETB separates the fields of a whole message, while RS separates the items inside the one field
// that follows "DAT". The two levels nest, so a record is joined with RS first and then placed as
// a single field between ETBs.
const wxString ETB(wxUniChar(0x17));
const wxString RS(wxUniChar(0x1E));

// Puts the separator before every part except the first, so nothing trails at the end. Empty parts
// still count: {"a", "", "b"} gives two separators in a row, which the tests use to build records
// with empty fields. An empty list gives an empty text.
wxString Joined(const std::vector<wxString>& parts, const wxString& separator)
{
    wxString text;
    for (size_t i = 0; i < parts.size(); ++i)
        text << (i ? separator : wxString()) << parts[i];
    return text;
}

// --- Vehicle data --------------------------------------------------------------------------

struct VehicleCase {
    const char* name;
    // Picks both the file extension and the flag handed to ReadVehicleData, so that the two agree
    // in each case.
    bool secondGeneration;
    std::vector<const char*> vehicleLines;  // lines of [DatiLibrettoVeicolo] after the fixed ones
    // From here on the members are expected results, not input.
    const char* classe;
    int altezza;
    int fari;
    wchar_t sx;
    wchar_t dx;
};

// In the first generation only an exact "PESANTE" gives class P, everything else gives L, and the
// height and lamps stay at 80, 2, M, M whatever the file says. In the second, LEGGERO gives L even
// beside the category L2e, PESANTE gives P, then L1e, L2e and L6e give C, and the rest is M.
// "AltezzaAnab=8O" ends in the letter O: the expected 80 is the default, where a partial read
// would give 8. A lamp count of 0 becomes 2, but 3 and -1 are kept as read.
const VehicleCase kVehicleCases[] = {
    {"first generation light", false, {"TipoVeicolo=LEGGERO"}, "L", 80, 2, L'M', L'M'},
    {"first generation heavy", false, {"TipoVeicolo=PESANTE"}, "P", 80, 2, L'M', L'M'},
    {"first generation other kind is light", false, {"TipoVeicolo=MOTO"}, "L", 80, 2, L'M', L'M'},
    {"first generation ignores the lamp keys", false,
     {"TipoVeicolo=PESANTE", "AltezzaAnab=50", "NumeroFari=1", "TipoFaroUnicoSx=ANABBAGLIANTE",
      "TipoFaroDx=ABBAGLIANTE", "CategoriaInternazionale=L1e"},
     "P", 80, 2, L'M', L'M'},
    {"first generation lower-case heavy is light", false, {"TipoVeicolo=pesante"}, "L", 80, 2,
     L'M', L'M'},
    {"second generation light", true, {"TipoVeicolo=LEGGERO", "CategoriaInternazionale=L2e"}, "L",
     80, 2, L'M', L'M'},
    {"second generation heavy", true, {"TipoVeicolo=PESANTE"}, "P", 80, 2, L'M', L'M'},
    {"second generation L1e", true, {"TipoVeicolo=MOTO", "CategoriaInternazionale=L1e"}, "C", 80,
     2, L'M', L'M'},
    {"second generation L2e", true, {"CategoriaInternazionale=L2e"}, "C", 80, 2, L'M', L'M'},
    {"second generation L6e", true, {"CategoriaInternazionale=L6e"}, "C", 80, 2, L'M', L'M'},
    {"second generation l2e lower case", true, {"CategoriaInternazionale=l2e"}, "M", 80, 2, L'M',
     L'M'},
    {"second generation L3e", true, {"CategoriaInternazionale=L3e"}, "M", 80, 2, L'M', L'M'},
    {"second generation nothing", true, {}, "M", 80, 2, L'M', L'M'},
    {"second generation lamp data", true,
     {"AltezzaAnab=65", "NumeroFari=2", "TipoFaroUnicoSx=ANABBAGLIANTE",
      "TipoFaroDx=ABBAGLIANTE"},
     "M", 65, 2, L'A', L'B'},
    {"second generation one lamp", true, {"NumeroFari=1", "TipoFaroUnicoSx=ABBAGLIANTE"}, "M",
     80, 1, L'B', L'M'},
    {"second generation zero lamps become two", true, {"NumeroFari=0"}, "M", 80, 2, L'M', L'M'},
    {"second generation lamp count not a number", true, {"NumeroFari=due"}, "M", 80, 2, L'M',
     L'M'},
    {"second generation lamp count kept as read", true, {"NumeroFari=3"}, "M", 80, 3, L'M', L'M'},
    {"second generation negative lamp count kept", true, {"NumeroFari=-1"}, "M", 80, -1, L'M',
     L'M'},
    {"second generation height not a number", true, {"AltezzaAnab=8O"}, "M", 80, 2, L'M', L'M'},
    {"second generation height beyond 32 bits", true, {"AltezzaAnab=4294967376"}, "M", 80, 2,
     L'M', L'M'},
    {"second generation lamp kinds compared exactly", true,
     {"TipoFaroUnicoSx=anabbagliante", "TipoFaroDx=ABBAGLIANTI"}, "M", 80, 2, L'M', L'M'},
    {"second generation mixed lamp", true, {"TipoFaroUnicoSx=MISTO", "TipoFaroDx=MISTO"}, "M", 80,
     2, L'M', L'M'},
};

TEST(OverhaulVehicleData, ClassAndLampTable)
{
    TempDir dir;
    for (const VehicleCase& c : kVehicleCases) {
        SCOPED_TRACE(c.name);
        // The vehicle section is opened last, so the lines a case appends below land in
        // [DatiLibrettoVeicolo]. A section added after it would take those keys away from the
        // vehicle.
        wxString text = "[Prenotazione]\r\nDataAccettazione=17122026\r\nOperatore=Rossi Mario\r\n"
                        "[DatiLibrettoVeicolo]\r\nFabbrica=FIAT\r\nTipo=PANDA\r\n"
                        "Targa=AB123CD\r\nTelaio=ZFA16900000123456\r\n";
        for (const char* line : c.vehicleLines)
            text << line << "\r\n";
        const wxString path = dir.File(c.secondGeneration ? "26000001.AC2" : "26000001.ACC");
        ASSERT_TRUE(testing_support::WriteBytes(path, text.utf8_string()));

        // Declared inside the loop so that each case starts from a fresh record; a value left by
        // the previous case could otherwise satisfy a check.
        VehicleInfo vehicle;
        wxString operatorName;
        overhaul::ReadVehicleData(path, c.secondGeneration, vehicle, operatorName);
        EXPECT_EQ(vehicle.ClasseVeicolo, c.classe);
        EXPECT_EQ(vehicle.AltezzaAnab, c.altezza);
        EXPECT_EQ(vehicle.NumeroFari, c.fari);
        EXPECT_EQ(vehicle.TipoFaroUnicoSx, c.sx);
        EXPECT_EQ(vehicle.TipoFaroDx, c.dx);
        EXPECT_EQ(vehicle.Fabbrica, "FIAT");
        EXPECT_EQ(vehicle.Tipo, "PANDA");
        EXPECT_EQ(vehicle.Targa, "AB123CD");
        EXPECT_EQ(vehicle.Telaio, "ZFA16900000123456");
        EXPECT_EQ(vehicle.DataAccettazione, "17122026");
        EXPECT_EQ(operatorName, "Rossi Mario");
    }
}

TEST(OverhaulVehicleData, MissingFileGivesTheDefaults)
{
    TempDir dir;
    for (bool second : {false, true}) {
        VehicleInfo vehicle;
        // The old texts prove that reading resets its outputs. If a missing file left them alone,
        // the data of the previous vehicle would remain under the new one.
        vehicle.Targa = "OLD";
        wxString operatorName = "OLD";
        overhaul::ReadVehicleData(dir.File("missing.ACC"), second, vehicle, operatorName);
        EXPECT_TRUE(vehicle.Targa.empty());
        EXPECT_TRUE(operatorName.empty());
        // Even without a file the default class depends on the generation, in line with the table
        // above: no usable kind or category means M in the second and L in the first.
        EXPECT_EQ(vehicle.ClasseVeicolo, second ? "M" : "L");
        EXPECT_EQ(vehicle.AltezzaAnab, 80);
        EXPECT_EQ(vehicle.NumeroFari, 2);
        EXPECT_EQ(vehicle.TipoFaroUnicoSx, L'M');
        EXPECT_EQ(vehicle.TipoFaroDx, L'M');
    }
}

TEST(OverhaulVehicleData, ValuesAreUnescapedByTheReader)
{
    TempDir dir;
    const wxString path = dir.File("26000001.ACC");
    // The C++ literal puts two backslashes into the file and the reader turns them into one, so
    // "A\\B" on disk becomes "A\B". The quotes around the plate are dropped and its inner space is
    // kept. The lines end in a bare LF here, while the table test uses CR LF.
    ASSERT_TRUE(testing_support::WriteBytes(
        path, "[DatiLibrettoVeicolo]\nTarga=\"AB 123\"\nTelaio=A\\\\B\n"));
    VehicleInfo vehicle;
    wxString operatorName;
    overhaul::ReadVehicleData(path, false, vehicle, operatorName);
    EXPECT_EQ(vehicle.Targa, "AB 123");
    EXPECT_EQ(vehicle.Telaio, "A\\B");
}

// Only the extension AC2, in either case, means second generation. Any other extension tried here,
// and a name without one, counts as first generation rather than as an error.
TEST(OverhaulVehicleData, GenerationFromTheExtension)
{
    EXPECT_FALSE(overhaul::IsSecondGeneration(wxFileName("/x/26000001.ACC")));
    EXPECT_FALSE(overhaul::IsSecondGeneration(wxFileName("/x/26000001.acc")));
    EXPECT_TRUE(overhaul::IsSecondGeneration(wxFileName("/x/26000001.AC2")));
    EXPECT_TRUE(overhaul::IsSecondGeneration(wxFileName("/x/26000001.ac2")));
    EXPECT_FALSE(overhaul::IsSecondGeneration(wxFileName("/x/26000001.TXT")));
    EXPECT_FALSE(overhaul::IsSecondGeneration(wxFileName("/x/26000001")));
}

// --- "ID" ----------------------------------------------------------------------------------

wxString IdAnswer(const std::vector<wxString>& record)
{
    // The record is joined with RS before it goes in, so the outer join sees five fields however
    // many items the record has.
    return Joined({"FAR", "001", "ID", "DAT", Joined(record, RS)}, ETB);
}

// The seven fields as the sample tester sends them.
std::vector<wxString> IdRecord(const wxString& expiry = "31122099",
                               const wxString& protocol = "100")
{
    const DeviceInfo t = samples::Tester();
    // The order is the wire order. Other tests rely on the positions: index 4 is the expiry date
    // and index 6 the protocol version, the two items whose content is checked after the record
    // has been split.
    return {t.Marca, t.Tipo, t.NumOmologa, t.NumSerie, expiry, t.NumVersioneSoftware, protocol};
}

TEST(OverhaulIdentification, SevenFieldsFillTheDeviceRecord)
{
    const DeviceInfo sent = samples::Tester();
    for (bool second : {false, true}) {
        DeviceInfo device;
        wxString protocol;
        EXPECT_EQ(overhaul::ReadIdentification(
                      IdAnswer(IdRecord("29022024", second ? "200" : "100")), second, device,
                      protocol),
                  overhaul::IDENT_OK);
        EXPECT_EQ(device.Marca, sent.Marca);
        EXPECT_EQ(device.Tipo, sent.Tipo);
        EXPECT_EQ(device.NumOmologa, sent.NumOmologa);
        EXPECT_EQ(device.NumSerie, sent.NumSerie);
        EXPECT_EQ(device.DataScadenza, "29022024");
        EXPECT_EQ(device.NumVersioneSoftware, sent.NumVersioneSoftware);
        EXPECT_EQ(device.NumVersioneProtocollo, second ? "200" : "100");
        // The seven items carry neither this date nor the connection type or the circular. They
        // are filled in from the generation alone, so a first-generation device gets an empty
        // circular and 02111999, a second-generation one 64/404/2005 and 11082009.
        EXPECT_EQ(device.DataVersioneProtocollo, second ? "11082009" : "02111999");
        EXPECT_EQ(device.TipoCollegamento, "DIR");
        EXPECT_EQ(device.CircolareApplicata, second ? "64/404/2005" : "");
        EXPECT_TRUE(device.CodErrore.empty());
    }
}

TEST(OverhaulIdentification, RecordShapes)
{
    std::vector<wxString> six = IdRecord(), eight = IdRecord();
    six.pop_back();
    eight.push_back("x");
    // The record is the one field right after the first "DAT", and it must split into exactly
    // seven items. In "empty record" a good record stands one field further on and is not searched
    // for; in "first DAT counts" the field "x" after the first DAT is taken, so the good record
    // after the second is ignored. An RS at the very end is tolerated and does not make an eighth
    // item. Empty items are accepted as long as the expiry and the protocol hold.
    const struct {
        const char* name;
        wxString answer;
        int expected;
    } cases[] = {
        {"six fields", IdAnswer(six), -4},
        {"eight fields", IdAnswer(eight), -4},
        {"trailing RS adds no field", IdAnswer(IdRecord()) + RS, 0},
        {"empty fields count", IdAnswer({"", "", "", "", "31122099", "", "100"}), 0},
        {"no DAT", Joined({"FAR", "001", "ID", "ERR", Joined(IdRecord(), RS)}, ETB), -4},
        {"dat in lower case", Joined({"FAR", "001", "ID", "dat", Joined(IdRecord(), RS)}, ETB),
         -4},
        {"DAT is the last field", Joined({"FAR", "001", "ID", "DAT"}, ETB), -4},
        {"empty record", Joined({"FAR", "001", "ID", "DAT", "", Joined(IdRecord(), RS)}, ETB), -4},
        {"first DAT counts", Joined({"FAR", "DAT", "x", "DAT", Joined(IdRecord(), RS)}, ETB), -4},
        {"record anywhere after DAT", Joined({"DAT", Joined(IdRecord(), RS)}, ETB), 0},
        {"empty answer", wxString(), -4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceInfo device;
        wxString protocol;
        EXPECT_EQ(overhaul::ReadIdentification(c.answer, false, device, protocol), c.expected);
        if (c.expected == -4) {
            // A refused record must leave the device untouched, so a caller never sees half of
            // one. A bad expiry date behaves differently: there the items have already been
            // stored.
            EXPECT_TRUE(device.Marca.empty() && device.NumVersioneProtocollo.empty());
        }
    }
}

// The answer to "ID" is not signed: a control character in any of its fields (a CR LF that
// would put a line of the tester's choosing into the results file) makes it no record at all.
TEST(OverhaulIdentification, AControlCharacterInAnyFieldIsNoRecord)
{
    // The texts cover control characters below 0x20, DEL and the range from 0x80. The NUL is added
    // as a character of its own because a C literal would end there. ETB and RS are not in the
    // list, since they would split the answer or the record instead of staying inside an item.
    const wxString forged[] = {
        "PEER OPTICS\r\nEsito=R",
        "PEER OPTICS\n[ProvaFariAuto]\nVertAnabDx=R",
        "PEER\rOPTICS",
        wxString("PEER", 4) + wxUniChar(0) + "OPTICS",
        "PEER\tOPTICS",
        "PEER OPTICS" + wxString(wxUniChar(0x7F)),
        wxString(wxUniChar(0x85)) + "PEER OPTICS",  // NEL
        "PEER" + wxString(wxUniChar(0x1C)),
    };
    for (bool second : {false, true}) {
        for (size_t field = 0; field < 7; ++field) {
            for (const wxString& text : forged) {
                std::vector<wxString> record = IdRecord("31122099", second ? "200" : "100");
                // The expiry and the protocol keep part of their proper text around the forged
                // one. The result must still be IDENT_NO_RECORD, not a bad date or a wrong
                // protocol, which fixes the search for control characters ahead of both those
                // checks. With 2 generations, 7 items and 8 texts this makes 112 answers.
                record[field] = field == 4   ? "3112" + text + "2099"
                                : field == 6 ? record[field] + text
                                             : text;
                SCOPED_TRACE(testing::Message() << (second ? "second" : "first") << " field "
                                                << field + 1 << ": " << text.ToStdString());
                DeviceInfo device;
                wxString protocol;
                EXPECT_EQ(overhaul::ReadIdentification(IdAnswer(record), second, device, protocol),
                          overhaul::IDENT_NO_RECORD);
                EXPECT_TRUE(device.Marca.empty() && device.NumSerie.empty());
            }
        }
    }
}

TEST(OverhaulIdentification, ProtocolVersionMustMatchTheGeneration)
{
    // The version is compared as text, not as a number: " 100" and "1000" are refused in the first
    // generation, though a lenient conversion would read the former as 100.
    const struct {
        bool second;
        const char* protocol;
        int expected;
    } cases[] = {{false, "100", 0}, {false, "200", -3},  {true, "200", 0},
                 {true, "100", -3}, {false, " 100", -3}, {false, "1000", -3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.protocol);
        DeviceInfo device;
        wxString protocol;
        EXPECT_EQ(overhaul::ReadIdentification(IdAnswer(IdRecord("31122099", c.protocol)),
                                               c.second, device, protocol),
                  c.expected);
        // The version is handed back on a mismatch too, so the caller has the text the tester
        // sent.
        EXPECT_EQ(protocol, c.protocol);
    }
}

TEST(OverhaulIdentification, ChecksRunInOrderRecordProtocolExpiry)
{
    DeviceInfo device;
    wxString protocol;
    // Both the protocol and the date are wrong here, and the protocol is reported. Only when the
    // next call corrects the protocol does the same date come to light: 99999999 has eight digits,
    // but no day or month 99.
    EXPECT_EQ(overhaul::ReadIdentification(IdAnswer(IdRecord("99999999", "200")), false, device,
                                           protocol),
              overhaul::IDENT_WRONG_PROTOCOL);
    EXPECT_EQ(overhaul::ReadIdentification(IdAnswer(IdRecord("99999999", "100")), false, device,
                                           protocol),
              overhaul::IDENT_BAD_EXPIRY);
    // The refused date stays in the device record, unlike the items of an answer that was no
    // record at all.
    EXPECT_EQ(device.DataScadenza, "99999999");
}

TEST(OverhaulIdentification, ExpiryDateRule)
{
    // The text must be exactly eight digits, day, month, year. 2000 is a leap year because 400
    // divides it, 1900 is not, so 29022000 passes and 29021900 fails. Year 0000 is refused and
    // 9999 accepted. " 1012024", "+1012024" and "-1012024" have the right length and would slip
    // through a number conversion that skips blanks or takes a sign.
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"29022024", true},  {"29022023", false}, {"29022000", true},  {"29021900", false},
        {"31122025", true},  {"01132024", false}, {"01002024", false}, {"00012024", false},
        {"32012024", false}, {"31042024", false}, {"30042024", true},  {"3112202", false},
        {"311220255", false}, {"3112202a", false}, {" 1012024", false}, {"+1012024", false},
        {"-1012024", false}, {"", false},          {"01010000", false}, {"31129999", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(overhaul::IsValidExpiryDate(c.text), c.valid);
        DeviceInfo device;
        wxString protocol;
        // The same texts go through the whole answer, so the rule on its own and the one
        // ReadIdentification applies cannot drift apart.
        EXPECT_EQ(overhaul::ReadIdentification(IdAnswer(IdRecord(c.text)), false, device, protocol),
                  c.valid ? overhaul::IDENT_OK : overhaul::IDENT_BAD_EXPIRY);
    }
}

TEST(OverhaulIdentification, CalibrationOverdueFromMidnightOfTheExpiryDay)
{
    // The expiry day itself already counts as overdue, because its first instant is compared with
    // the current time. The comparison is strict: at noon on the 15th the date 15012025 is
    // overdue, at midnight exactly it is not. A text that is no valid date is never overdue, so
    // callers have to check validity separately.
    const wxDateTime noon(15, wxDateTime::Jan, 2025, 12, 0, 0);
    EXPECT_TRUE(overhaul::IsCalibrationOverdue("15012025", noon));
    EXPECT_TRUE(overhaul::IsCalibrationOverdue("14012025", noon));
    EXPECT_FALSE(overhaul::IsCalibrationOverdue("16012025", noon));
    EXPECT_FALSE(overhaul::IsCalibrationOverdue("15012025", wxDateTime(15, wxDateTime::Jan, 2025)));
    EXPECT_FALSE(overhaul::IsCalibrationOverdue("32012025", noon));
    EXPECT_FALSE(overhaul::IsCalibrationOverdue("", noon));

    const wxDateTime today = wxDateTime::Today();
    const wxDateTime now = wxDateTime::Now();
    if (now > today) {  // not exactly at midnight
        EXPECT_TRUE(overhaul::IsCalibrationOverdue(today.Format("%d%m%Y"), now));
        EXPECT_FALSE(overhaul::IsCalibrationOverdue(
            (today + wxDateSpan::Days(1)).Format("%d%m%Y"), now));
    }
}

// The text is cut into parts of 2, 2 and 4 characters, and reading each one is more lenient than
// the expiry rule. In "1 0220 5" the parts are "1 ", "02" and "20 5", read as 1, 2 and 20, hence 1
// February of the year 20. An impossible date gives an empty text.
TEST(OverhaulIdentification, LocaleDate)
{
    // The expected text is formatted through the same "%x", so the test holds in whatever locale
    // it runs.
    EXPECT_EQ(overhaul::LocaleDate("31122025"),
              wxDateTime(31, wxDateTime::Dec, 2025).Format("%x"));
    EXPECT_NE(overhaul::LocaleDate("31122025"), "31122025");
    EXPECT_EQ(overhaul::LocaleDate("29022024"), wxDateTime(29, wxDateTime::Feb, 2024).Format("%x"));
    // No date: nothing, and no invalid date is built on the way (that would assert).
    for (const char* text : {"", "32122025", "31132025", "29022023", "00002025", "ab", "3112"})
        EXPECT_TRUE(overhaul::LocaleDate(text).empty()) << text;
    // The C rule reads each part up to its first non-digit.
    EXPECT_EQ(overhaul::LocaleDate("1 0220 5"), wxDateTime(1, wxDateTime::Feb, 20).Format("%x"));
}

// --- "ST" ----------------------------------------------------------------------------------

// The sample car as a second-generation vehicle whose two lamps differ.
VehicleInfo Vehicle(int fari = 2)
{
    VehicleInfo v = samples::Car();
    v.ClasseVeicolo = "M";
    v.AltezzaAnab = 65;
    v.NumeroFari = fari;
    v.TipoFaroUnicoSx = L'A';
    // The right lamp is set even when fari is 1. A record or a hash without it therefore shows
    // that the lamp count left it out, not that there was nothing to send.
    v.TipoFaroDx = L'B';
    return v;
}

TEST(OverhaulStart, DataRecordWithOneOrTwoLamps)
{
    // Two lamps give eight items and any other count gives seven; the count itself is sent as it
    // stands, even 3 or -1.
    EXPECT_EQ(overhaul::BuildDataRecord(Vehicle(2)),
              Joined({"AB123CD", "ZFA18800000123456", "17122026", "M", "65", "2", "A", "B"}, RS));
    EXPECT_EQ(overhaul::BuildDataRecord(Vehicle(1)),
              Joined({"AB123CD", "ZFA18800000123456", "17122026", "M", "65", "1", "A"}, RS));
    // Only exactly two headlights send the right lamp.
    EXPECT_EQ(overhaul::BuildDataRecord(Vehicle(3)),
              Joined({"AB123CD", "ZFA18800000123456", "17122026", "M", "65", "3", "A"}, RS));
    EXPECT_EQ(overhaul::BuildDataRecord(Vehicle(-1)),
              Joined({"AB123CD", "ZFA18800000123456", "17122026", "M", "65", "-1", "A"}, RS));
}

TEST(OverhaulStart, OnlyTheSeparatorIsEscaped)
{
    VehicleInfo v = Vehicle(1);
    // An RS inside a text gets a backslash in front, so it is not taken for the end of the item.
    // Backslashes are not doubled: "C\D\" goes out unchanged, and the one at its end then stands
    // directly before the real separator.
    v.Targa = "AB" + RS + "12";
    v.Telaio = "C\\D\\";
    v.DataAccettazione = RS;
    EXPECT_EQ(overhaul::BuildDataRecord(v),
              Joined({"AB\\" + RS + "12", "C\\D\\", "\\" + RS, "M", "65", "1", "A"}, RS));
}

// A text ending in a backslash just before a separator reads, by the record's own rule, as an
// escaped separator: the tester would get one field less, two texts merged. The record itself
// is left as it is (the tester reads it); such a start is refused before it is sent.
TEST(OverhaulStart, ATextEndingInABackslashBeforeASeparatorIsFound)
{
    // KeyEndingInEscape names the first offending text in record order, or gives an empty text
    // when there is none. Two backslashes at the end are as bad as one, since a backslash does not
    // escape another. A text ending in RS is fine: it goes out as backslash, RS, and then the real
    // separator.
    const struct {
        const char* what;
        std::function<void(VehicleInfo&)> change;
        const char* key;
    } cases[] = {
        {"sound record", [](VehicleInfo&) {}, ""},
        {"chassis ends in a backslash", [](VehicleInfo& v) { v.Telaio = "ZFA1690000012345\\"; },
         "Telaio"},
        {"chassis of one backslash", [](VehicleInfo& v) { v.Telaio = "\\"; }, "Telaio"},
        {"chassis ends in two backslashes", [](VehicleInfo& v) { v.Telaio = "ZFA\\\\"; },
         "Telaio"},
        {"backslash inside the chassis", [](VehicleInfo& v) { v.Telaio = "ZFA\\169"; }, ""},
        {"plate ends in a backslash", [](VehicleInfo& v) { v.Targa = "AB123\\"; }, "Targa"},
        {"date ends in a backslash", [](VehicleInfo& v) { v.DataAccettazione = "1712202\\"; },
         "DataAccettazione"},
        {"an escaped separator at the end", [](VehicleInfo& v) { v.Telaio = "ZFA" + RS; }, ""},
        {"plate before chassis",
         [](VehicleInfo& v) {
             v.Targa = "AB\\";
             v.Telaio = "ZFA\\";
         },
         "Targa"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The answer must not depend on whether the record has seven or eight items.
        for (int fari : {1, 2}) {
            VehicleInfo v = Vehicle(fari);
            c.change(v);
            EXPECT_EQ(overhaul::KeyEndingInEscape(v), c.key);
        }
    }
}

TEST(OverhaulStart, FirstGenerationCommand)
{
    TempDir dir;
    const wxString path = dir.File("26000001.ACC");
    ASSERT_TRUE(testing_support::WriteBytes(
        path, "[Prenotazione]\nDataAccettazione=17122026\n[DatiLibrettoVeicolo]\nTarga=AB123CD\n"
              "Telaio=ZFA1\nTipoVeicolo=PESANTE\nNumeroFari=1\n"));
    VehicleInfo vehicle;
    wxString operatorName;
    overhaul::ReadVehicleData(path, false, vehicle, operatorName);
    // Runs the path from the file to the command. The file says NumeroFari=1, yet the command
    // carries 80, 2, M, M, because the first generation ignores the lamp keys. No ETB follows the
    // record.
    EXPECT_EQ(overhaul::BuildStartCommand(vehicle),
              "ST" + ETB + "DAT" + ETB +
                  Joined({"AB123CD", "ZFA1", "17122026", "P", "80", "2", "M", "M"}, RS));
}

TEST(OverhaulStart, StartAnswer)
{
    const wxString head = "FAR" + ETB + "001" + ETB;
    // Accepted is exactly four fields, the third "ST" and the fourth "ER" with one ASCII digit,
    // which becomes the result. The first two may be empty but must be there, so "ST" one field
    // early fails. U+0660 is a zero in another script: a digit test that knows Unicode would let
    // it pass as ER0.
    const struct {
        const char* name;
        wxString answer;
        int expected;
    } cases[] = {
        {"accepted", head + "ST" + ETB + "ER0", 0},
        {"busy", head + "ST" + ETB + "ER1", 1},
        {"underway", head + "ST" + ETB + "ER3", 3},
        {"bad data", head + "ST" + ETB + "ER7", 7},
        {"nine", head + "ST" + ETB + "ER9", 9},
        {"fields 1 and 2 not examined", ETB + ETB + "ST" + ETB + "ER0", 0},
        {"a further field", head + "ST" + ETB + "ER0" + ETB + "X", -4},
        {"a separator at the end", head + "ST" + ETB + "ER0" + ETB, -4},
        {"two digits", head + "ST" + ETB + "ER10", -4},
        {"no digit", head + "ST" + ETB + "ER", -4},
        {"letter for digit", head + "ST" + ETB + "ERA", -4},
        {"lower case", head + "ST" + ETB + "er0", -4},
        {"wide digit", head + "ST" + ETB + "ER" + wxString(wxUniChar(0x0660)), -4},
        {"not ST", head + "SX" + ETB + "ER0", -4},
        {"ST without answer", head + "ST", -4},
        {"ST then separator", head + "ST" + ETB, -4},
        {"ST one field early", "FAR" + ETB + "ST" + ETB + "ER0", -4},
        {"empty", wxString(), -4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(overhaul::ReadStartAnswer(c.answer), c.expected);
    }
}

// --- Initialisation vector -----------------------------------------------------------------

// SHA-256 of the bytes by openssl, halves XORed: an IV computed without our own code.
crypto_test::Bytes OpensslIV(const std::string& bytes)
{
    TempDir dir;
    const wxString in = dir.File("in.bin"), out = dir.File("out.bin");
    // EXPECT rather than ASSERT, because the fatal macros can only be used in functions returning
    // void.
    EXPECT_TRUE(testing_support::WriteBytes(in, bytes));
    EXPECT_TRUE(crypto_test::RunQuiet("openssl dgst -sha256 -binary -out " +
                                      crypto_test::ShellQuote(out) + " " +
                                      crypto_test::ShellQuote(in)));
    const std::string digest = testing_support::ReadBytes(out);
    crypto_test::Bytes iv;
    // If openssl failed, the result stays empty. The comparison with the 32 hex digits of a real
    // vector then fails, and no digest byte is read past the end.
    if (digest.size() == 32) {
        for (int i = 0; i < 16; ++i)
            iv.push_back(static_cast<uint8_t>(digest[i] ^ digest[i + 16]));
    }
    return iv;
}

TEST(OverhaulIV, MatchesAnIndependentDerivation)
{
    if (!crypto_test::OpensslAvailable())
        TAVO_CANNOT_RUN("openssl is not installed");
    uint8_t constant[32];
    // The bytes run from 0xA0 to 0xBF, all different, so a changed order or a shortened copy
    // alters the hash.
    for (int i = 0; i < 32; ++i)
        constant[i] = static_cast<uint8_t>(0xA0 + i);
    const std::string constantBytes(reinterpret_cast<const char*>(constant), 32);

    DeviceInfo device;
    device.NumSerie = "SN42";
    VehicleInfo v = Vehicle(2);
    // The literal is split before the "1" because a hex escape takes every hex digit that follows;
    // "\x881" would be read as a single escape. The same goes for the other split literals below.
    v.Targa = wxString::FromUTF8("AB\xC3\x88" "1");   // È is 0xC8 in Windows-1252
    v.Telaio = wxString::FromUTF8("\xE2\x82\xAC" "9");  // € is 0x80

    uint8_t iv[16];
    // The expected input shows the order: constant, serial number, plate, chassis, class, lamp
    // count, lamps and the date last, with nothing in between. The height is not part of it. Texts
    // enter as Windows-1252, so È adds the one byte 0xC8 and not its two UTF-8 bytes.
    overhaul::ComputeOverhaulIV(constant, device, v, iv);
    EXPECT_EQ(crypto_test::ToHex(iv, 16),
              crypto_test::ToHex(OpensslIV(constantBytes + "SN42" + "AB\xC8" "1" + "\x80" "9" +
                                           "M" + "2" + "A" + "B" + "17122026")));

    // One headlight: the right lamp is not hashed.
    v.NumeroFari = 1;
    overhaul::ComputeOverhaulIV(constant, device, v, iv);
    EXPECT_EQ(crypto_test::ToHex(iv, 16),
              crypto_test::ToHex(OpensslIV(constantBytes + "SN42" + "AB\xC8" "1" + "\x80" "9" +
                                           "M" + "1" + "A" + "17122026")));

    // A text the code page cannot hold enters as nothing.
    v.Telaio = wxString::FromUTF8("\xE4\xB8\xAD");
    // The chassis is now a single Chinese character. The expected bytes go from the plate straight
    // to the class "M", without a question mark or other substitute in between.
    overhaul::ComputeOverhaulIV(constant, device, v, iv);
    EXPECT_EQ(crypto_test::ToHex(iv, 16),
              crypto_test::ToHex(OpensslIV(constantBytes + "SN42" + "AB\xC8" "1" + "M" + "1" +
                                           "A" + "17122026")));
}

}  // namespace
