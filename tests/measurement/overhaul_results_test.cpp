// The tester's results record and the first-generation results lines.
#include <gtest/gtest.h>
#include <wx/datetime.h>
#include <wx/textfile.h>
#include <wx/translation.h>

#include "measurement/overhaul.h"
#include "support/sample_records.h"

namespace {

const wxString RS(wxUniChar(0x1E));

// A valid record, field by field (index 0 is field 1).
std::vector<wxString> ValidFields()
{
    // Fields 1 to 4 are the limits, 5 the height, 6 the inclination and 7 the type. Then come four
    // pairs of tag and data, so tags sit at the indices 7, 9, 11 and 13 and each one's data at the
    // next index.
    return {"0",   "150000",     "0",   "150000",     "100", "-150",       "A",   "AND",
            "R,R,R,1234", "ANS", "R,R,R,1000", "ABD", "R,R,R,2000", "ABS", "R,R,R,3000"};
}

wxString Record(const std::vector<wxString>& fields)
{
    wxString text;
    for (size_t i = 0; i < fields.size(); ++i)
        text << (i ? RS : wxString()) << fields[i];
    return text;
}

// Day, month, hour, minute and second of the start have one digit, so the expected "05032026" and
// "070809" also show the padding with zeros.
const wxDateTime kStart(5, wxDateTime::Mar, 2026, 7, 8, 9);
const wxDateTime kNow(5, wxDateTime::Mar, 2026, 7, 12, 30);

wxArrayString Notes(std::initializer_list<const char*> texts)
{
    wxArrayString notes;
    for (const char* text : texts)
        notes.Add(wxString::FromUTF8(text));
    return notes;
}

// Fixes the two times and the operator, so that a test varies just the record. `notes` is emptied
// by each parse, but `results` is filled as the fields are read and keeps those values when the
// parse fails.
bool Parse(const wxString& record, MeasureResults& results, wxArrayString& notes)
{
    return overhaul::ParseResults(record, kStart, kNow, "Rossi", results, notes);
}

struct ParseCase {
    const char* name;
    size_t field;  // 1-based; 0 leaves the record as it is
    const char* value;
    bool accepted;
};

// Each row changes at most one field of the valid record, so a refusal can come from that field
// alone. Accepted ranges, ends included, are 0 to 150000 for a limit, 20 to 150 for the height and
// -400 to 200 for the inclination. 4294967296 is 2^32: cut to 32 bits it would become 0 and pass
// as a valid limit, so overflow has to be caught before narrowing.
const ParseCase kFieldCases[] = {
    {"valid record", 0, "", true},
    {"limit 150000", 1, "150000", true},
    {"limit 150001", 1, "150001", false},
    {"limit -1", 2, "-1", false},
    {"limit with plus sign", 3, "+5", true},
    {"limit empty", 4, "", false},
    {"limit with blank", 4, " 5", false},
    {"limit with decimals", 1, "1.5", false},
    {"limit hexadecimal", 1, "0x10", false},
    {"limit sign only", 1, "+", false},
    {"limit beyond 32 bits", 1, "4294967296", false},
    {"height 20", 5, "20", true},
    {"height 150", 5, "150", true},
    {"height 19", 5, "19", false},
    {"height 151", 5, "151", false},
    {"height negative", 5, "-100", false},
    {"height manual 100", 5, "#100", true},
    {"height manual 19", 5, "#19", false},
    {"height two marks", 5, "##100", false},
    {"height mark only", 5, "#", false},
    {"height mark after digits", 5, "100#", false},
    {"inclination -400", 6, "-400", true},
    {"inclination 200", 6, "200", true},
    {"inclination 201", 6, "201", false},
    {"inclination -401", 6, "-401", false},
    {"type S", 7, "S", true},
    {"type #S", 7, "#S", true},
    {"type #A", 7, "#A", true},
    {"type lower case s", 7, "s", false},
    {"type with blank", 7, "A ", false},
    {"type empty", 7, "", false},
    {"tag unknown", 8, "XXX", false},
    {"tag lower case", 8, "and", false},
    {"tag repeated, one missing", 14, "ANS", false},
    {"vertical #N", 9, "#N,R,R,1234", false},
    {"vertical lower case", 9, "r,R,R,1234", false},
    {"horizontal N", 9, "R,N,R,1234", true},
    {"horizontal #I", 9, "R,#I,R,1234", true},
    {"illuminance verdict with mark", 9, "R,R,#R,1234", false},
    {"illuminance verdict N", 9, "R,R,N,1234", true},
    {"five parts", 9, "R,R,R,1234,5", false},
    {"three parts", 9, "R,R,R", false},
    {"trailing comma counts as four", 9, "R,R,R,1234,", true},
    {"empty part", 9, "R,,R,1234", false},
    {"lux negative", 9, "R,R,R,-1", false},
    {"lux largest", 9, "R,R,R,4294967295", true},
    {"lux beyond 32 bits", 9, "R,R,R,4294967296", false},
    {"lux empty", 9, "R,R,R,", false},
    {"lux with plus sign", 9, "R,R,R,+12", true},
};

TEST(OverhaulParseResults, FieldRules)
{
    for (const ParseCase& c : kFieldCases) {
        SCOPED_TRACE(c.name);
        std::vector<wxString> fields = ValidFields();
        // Field numbers count from 1 and the vector from 0. The row with field 0 is the unchanged
        // record, which must be accepted for the refusals to mean anything.
        if (c.field)
            fields[c.field - 1] = c.value;
        MeasureResults results;
        wxArrayString notes;
        EXPECT_EQ(Parse(Record(fields), results, notes), c.accepted);
    }
}

TEST(OverhaulParseResults, RecordLength)
{
    const std::vector<wxString> all = ValidFields();
    // The counts stop at the places that matter: 7 ends before the first tag, 13 after a complete
    // pair, 14 on a tag whose data is not there.
    for (size_t count : {0u, 1u, 2u, 7u, 13u, 14u}) {
        SCOPED_TRACE(count);
        MeasureResults results;
        wxArrayString notes;
        EXPECT_FALSE(
            Parse(Record(std::vector<wxString>(all.begin(), all.begin() + count)), results, notes));
    }
    // Fields after the fifteenth are not examined; a separator at the end adds no field.
    std::vector<wxString> longer = all;
    longer.push_back("anything");
    MeasureResults results;
    wxArrayString notes;
    EXPECT_TRUE(Parse(Record(longer), results, notes));
    EXPECT_TRUE(Parse(Record(all) + RS, results, notes));
    // BeforeLast drops field 15 together with its separator, leaving fourteen. The first RS added
    // opens an empty field 15 and the second closes it, so the record has its full count and is
    // refused for the empty data.
    EXPECT_FALSE(Parse(Record(all).BeforeLast(RS[0]) + RS + RS, results, notes));
}

TEST(OverhaulParseResults, StoresTheValues)
{
    std::vector<wxString> fields = ValidFields();
    fields[0] = "1";
    fields[1] = "2";
    fields[2] = "3";
    fields[3] = "4";
    fields[4] = "#100";
    fields[5] = "-400";
    fields[6] = "#S";
    // Index 8 is the data after the tag AND, which fills AnabDx. The marks are kept in the stored
    // orientations; the third part, the illuminance verdict, takes no mark.
    fields[8] = "#R,#I,R,1234";
    MeasureResults results;
    wxArrayString notes;
    ASSERT_TRUE(Parse(Record(fields), results, notes));
    EXPECT_EQ(results.LimiteMinLuxAnab, 1);
    EXPECT_EQ(results.LimiteMaxLuxAnab, 2);
    EXPECT_EQ(results.LimiteMinLuxAbb, 3);
    EXPECT_EQ(results.LimiteMaxLuxAbb, 4);
    EXPECT_EQ(results.AltezzaAnab, "#100");
    // The record gives the inclination in hundredths: -400 is stored as -4.0, and 200 further down
    // as 2.0.
    EXPECT_FLOAT_EQ(results.InclinazioneAnab, -4.0f);
    EXPECT_EQ(results.TipoAnab, "#S");
    EXPECT_EQ(results.AnabDx.Vert, "#R");
    EXPECT_EQ(results.AnabDx.Orizz, "#I");
    EXPECT_EQ(results.AnabDx.EsitoIllumLux, L'R');
    EXPECT_EQ(results.AnabDx.IllumLux, 1234u);
    EXPECT_EQ(results.AnabSx.IllumLux, 1000u);
    EXPECT_EQ(results.AbbDx.IllumLux, 2000u);
    EXPECT_EQ(results.AbbSx.IllumLux, 3000u);
    EXPECT_EQ(results.DataMisura, "05032026");
    EXPECT_EQ(results.InizioMisura, "070809");
    EXPECT_EQ(results.FineMisura, "071230");
    EXPECT_EQ(results.Operatore, "Rossi");
    // Four marks give three notes: when both orientations of a beam are marked, one note without
    // "vertical" or "horizontal" stands for the two.
    EXPECT_EQ(notes, Notes({
                         "Beam height inserted manually", "Beam type inserted manually",
                         "Low Beam Right orientation was manually evaluated"}));

    fields[5] = "200";
    ASSERT_TRUE(Parse(Record(fields), results, notes));
    EXPECT_FLOAT_EQ(results.InclinazioneAnab, 2.0f);
}

TEST(OverhaulParseResults, BlocksInAnyOrderAndNotesInRecordOrder)
{
    // The tags come in another order than in ValidFields, and the lux values 1 to 4 number the
    // blocks by position. ABS is first, so AbbSx must hold 1: blocks are stored by tag, not by
    // place. The notes, in contrast, follow the order of the record, and the unmarked ANS block
    // adds none.
    const std::vector<wxString> fields = {
        "0",   "0",           "0",   "0",           "50",  "0",           "A",   "ABS",
        "#R,R,I,1", "AND", "R,#R,N,2",  "ABD", "#I,#R,R,3", "ANS", "R,R,R,4"};
    MeasureResults results;
    wxArrayString notes;
    ASSERT_TRUE(Parse(Record(fields), results, notes));
    EXPECT_EQ(results.AbbSx.IllumLux, 1u);
    EXPECT_EQ(results.AbbSx.EsitoIllumLux, L'I');
    EXPECT_EQ(results.AnabDx.IllumLux, 2u);
    EXPECT_EQ(results.AbbDx.IllumLux, 3u);
    EXPECT_EQ(results.AnabSx.IllumLux, 4u);
    EXPECT_EQ(notes, Notes({
                         "High Beam Left: vertical orientation was manually evaluated",
                         "Low Beam Right: horizontal orientation was manually evaluated",
                         "High Beam Right orientation was manually evaluated"}));
}

TEST(OverhaulParseResults, EachBlockHasItsNotes)
{
    const struct {
        const char* tag;
        const char* both;
        const char* vertical;
        const char* horizontal;
    } blocks[] = {
        {"ANS", "Low Beam Left orientation was manually evaluated",
         "Low Beam Left: vertical orientation was manually evaluated",
         "Low Beam Left: horizontal orientation was manually evaluated"},
        {"ABS", "High Beam Left orientation was manually evaluated",
         "High Beam Left: vertical orientation was manually evaluated",
         "High Beam Left: horizontal orientation was manually evaluated"},
        {"AND", "Low Beam Right orientation was manually evaluated",
         "Low Beam Right: vertical orientation was manually evaluated",
         "Low Beam Right: horizontal orientation was manually evaluated"},
        {"ABD", "High Beam Right orientation was manually evaluated",
         "High Beam Right: vertical orientation was manually evaluated",
         "High Beam Right: horizontal orientation was manually evaluated"},
    };
    for (const auto& b : blocks) {
        SCOPED_TRACE(b.tag);
        size_t dataIndex = 0;
        const std::vector<wxString> base = ValidFields();
        for (size_t i = 7; i < base.size(); i += 2) {
            if (base[i] == b.tag)
                dataIndex = i + 1;
        }
        const struct {
            const char* data;
            const char* note;
        } variants[] = {{"#R,#I,R,1", b.both},
                        {"#I,R,R,1", b.vertical},
                        {"R,#R,R,1", b.horizontal},
                        {"R,R,R,1", nullptr}};
        for (const auto& v : variants) {
            std::vector<wxString> fields = base;
            fields[dataIndex] = v.data;
            MeasureResults results;
            wxArrayString notes;
            ASSERT_TRUE(Parse(Record(fields), results, notes));
            ASSERT_EQ(notes.size(), v.note ? 1u : 0u);
            if (v.note) {
                EXPECT_EQ(notes[0], v.note);
            }
        }
    }
}

TEST(OverhaulParseResults, RejectedRecordKeepsWhatWasParsedAndItsNotes)
{
    std::vector<wxString> fields = ValidFields();
    // The mark is noted before the number is refused, so "#19" leaves its note although 19 is
    // below the lowest height. The limits came earlier and are stored. After a false return,
    // results and notes are therefore partly filled, and a caller cannot take them as untouched.
    fields[4] = "#19";
    MeasureResults results;
    wxArrayString notes;
    EXPECT_FALSE(Parse(Record(fields), results, notes));
    EXPECT_EQ(results.LimiteMaxLuxAnab, 150000);
    EXPECT_EQ(notes, Notes({"Beam height inserted manually"}));

    // A repeated tag overwrites the block stored before it.
    fields = ValidFields();
    // ANS now stands at the indices 9 and 13. The second block replaces 1000 with 77, and with ABS
    // missing the record is refused all the same.
    fields[13] = "ANS";
    fields[14] = "I,I,I,77";
    EXPECT_FALSE(Parse(Record(fields), results, notes));
    EXPECT_EQ(results.AnabSx.IllumLux, 77u);
    EXPECT_EQ(results.AnabSx.Vert, "I");
}

TEST(OverhaulParseResults, SecondRunStartsWithEmptyNotes)
{
    std::vector<wxString> fields = ValidFields();
    fields[6] = "#A";
    MeasureResults results;
    wxArrayString notes;
    ASSERT_TRUE(Parse(Record(fields), results, notes));
    ASSERT_EQ(notes.size(), 1u);
    ASSERT_TRUE(Parse(Record(ValidFields()), results, notes));
    EXPECT_TRUE(notes.empty());
    notes.Add("stale");
    EXPECT_FALSE(Parse(wxString(), results, notes));
    EXPECT_TRUE(notes.empty());
}

TEST(OverhaulParseResults, NotesAreTranslated)
{
    // The catalog of the build, without a locale: the notes only need the translations.
    wxTranslations* translations = new wxTranslations;
    // Set takes ownership of the object, so the test does not delete it; Set(nullptr) below does,
    // and `translations` is not to be used after that.
    wxTranslations::Set(translations);
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(TAVO_BUILD_LOCALES);
    translations->SetLanguage("it");
    ASSERT_TRUE(translations->AddCatalog("TAVO_ZEL9"));

    std::vector<wxString> fields = ValidFields();
    fields[4] = "#100";
    fields[6] = "#A";
    fields[12] = "R,#I,R,2000";  // ABD
    MeasureResults results;
    wxArrayString notes;
    const bool parsed = Parse(Record(fields), results, notes);
    // Must come before the ASSERT below: a failed ASSERT leaves the test at once, and the Italian
    // texts would then stay active for tests that compare the English notes.
    wxTranslations::Set(nullptr);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(notes, Notes({"Altezza del fascio inserita manualmente",
                            "Tipo di fascio inserito manualmente",
                            "Abbagliante destro: l'orientamento orizzontale \xC3\xA8 stato "
                            "valutato manualmente"}))
        << notes[2].utf8_string();
}

// --- First-generation lines ----------------------------------------------------------------

MeasureResults SampleResults()
{
    // All four beams are regular and carry no mark, so the overall verdict is R until a test
    // changes something, although the height has a mark. The lux values cover zero, fewer than six
    // digits, more than six and the 32-bit maximum.
    MeasureResults r;
    r.AltezzaAnab = "#100";
    r.TipoAnab = "A";
    for (BeamResult* b : {&r.AnabDx, &r.AnabSx, &r.AbbDx, &r.AbbSx}) {
        b->Vert = "R";
        b->Orizz = "R";
        b->EsitoIllumLux = L'R';
    }
    r.AnabDx.IllumLux = 1234;
    r.AnabSx.IllumLux = 1234567;
    r.AbbDx.IllumLux = 0;
    r.AbbSx.IllumLux = 4294967295u;
    r.DataMisura = "05032026";
    r.InizioMisura = "070809";
    r.FineMisura = "071230";
    r.Operatore = wxString::FromUTF8("Nicol\xC3\xB2");
    return r;
}

TEST(OverhaulResultsLines, ThirtyOneLines)
{
    DeviceInfo device = samples::Tester();
    overhaul::SetExchangeFormat(false, device);
    MeasureResults results = SampleResults();
    results.AnabSx.Vert = "#I";
    results.AbbDx.Orizz = "N";
    results.AbbSx.EsitoIllumLux = L'N';

    wxTextFile buffer;
    overhaul::AppendFirstGenerationLines(buffer, device, results);
    std::vector<wxString> lines;
    for (size_t i = 0; i < buffer.GetLineCount(); ++i)
        lines.push_back(buffer.GetLine(i));
    // Lux values are filled with zeros to six digits but not cut: 1234 becomes 001234, while
    // 1234567 and 4294967295 keep their length. AltezzaAnab keeps its mark, unlike the
    // orientations. The order of the lines is part of the check, since the vectors are compared
    // element by element.
    const std::vector<wxString> expected = {
        "[ProvaFari]",
        "Marca=Zeta Strumenti",
        "Tipo=ZL-9",
        "NumOmologa=OM12345",
        "NumSerie=SN0042",
        "NumVersioneSoftware=2.10",
        "DataScadenza=31122027",
        "AltezzaAnab=#100",
        "TipoAnab=A",
        "VertAnabDx=R",
        "VertAnabSx=I",
        "VertAbbDx=R",
        "VertAbbSx=R",
        "OrizzAnabDx=R",
        "OrizzAnabSx=R",
        "OrizzAbbDx=N",
        "OrizzAbbSx=R",
        "IllumLuxAnabDx=001234",
        "IllumLuxAnabSx=1234567",
        "IllumLuxAbbDx=000000",
        "IllumLuxAbbSx=4294967295",
        "EsitoIllumLuxAnabDx=R",
        "EsitoIllumLuxAnabSx=R",
        "EsitoIllumLuxAbbDx=R",
        "EsitoIllumLuxAbbSx=N",
        "Esito=#I",
        "CodErrore=",
        "DataMisura=05032026",
        "InizioMisura=070809",
        "FineMisura=071230",
        wxString::FromUTF8("Operatore=Nicol\xC3\xB2"),
    };
    EXPECT_EQ(lines, expected);
}

TEST(OverhaulResultsLines, OverallVerdict)
{
    const struct {
        const char* name;
        void (*change)(MeasureResults&);
        const char* esito;
    } cases[] = {
        {"all regular", [](MeasureResults&) {}, "R"},
        {"manual regular", [](MeasureResults& r) { r.AnabDx.Vert = "#R"; }, "#R"},
        {"lux irregular", [](MeasureResults& r) { r.AbbSx.EsitoIllumLux = L'I'; }, "I"},
        {"lux irregular with a mark",
         [](MeasureResults& r) {
             r.AbbSx.EsitoIllumLux = L'I';
             r.AbbDx.Orizz = "#R";
         },
         "#I"},
        {"manual irregular horizontal", [](MeasureResults& r) { r.AnabSx.Orizz = "#I"; }, "#I"},
        {"irregular vertical", [](MeasureResults& r) { r.AbbDx.Vert = "I"; }, "I"},
        {"not needed changes nothing",
         [](MeasureResults& r) {
             r.AbbDx.Vert = "N";
             r.AbbSx.Orizz = "N";
             r.AnabSx.EsitoIllumLux = L'N';
         },
         "R"},
        {"height and type marks do not count",
         [](MeasureResults& r) {
             r.AltezzaAnab = "#100";
             r.TipoAnab = "#A";
         },
         "R"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MeasureResults results = SampleResults();
        c.change(results);
        EXPECT_EQ(overhaul::OverallVerdict(results), c.esito);
    }
}

TEST(OverhaulResultsLines, VerdictLetter)
{
    EXPECT_EQ(overhaul::VerdictLetter("#R"), 'R');
    EXPECT_EQ(overhaul::VerdictLetter("I"), 'I');
    EXPECT_EQ(overhaul::VerdictLetter("N"), 'N');
    EXPECT_EQ(overhaul::VerdictLetter("#"), wxUniChar(0));
    EXPECT_EQ(overhaul::VerdictLetter(""), wxUniChar(0));
}

}  // namespace
