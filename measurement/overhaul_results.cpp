// The tester's results record into MeasureResults, and the first-generation results lines.
#include "measurement/overhaul.h"

#include <climits>
#include <wx/intl.h>

#include "acceptance/FieldChecks.h"
#include "tester/fields.h"

namespace overhaul {

namespace {

// Turns the text of a results record into MeasureResults, derives the verdicts and writes the
// first-generation lines. ParseResults walks the fields strictly in order, checks each value's
// form and range, and gathers a note for each kind of value marked with a leading "#".
// VerdictLetter strips that mark, IsIrregular builds on it, and OverallVerdict combines both into
// the text that AppendFirstGenerationLines puts after "Esito=". The results must be parsed before
// the verdict and line functions have anything meaningful to work on.
const wxUniChar kRS(0x1E);

// The exchange format's numbers were read as 32-bit longs: a value beyond them is no number.
bool ReadSigned(const wxString& text, int32_t minimum, int32_t maximum, int32_t& value)
{
    // ToLong alone would accept leading blanks, as strtol does; IsNumber rules them out. The value
    // is written only when all checks pass, and both bounds are themselves allowed.
    long number = 0;
    if (!text.IsNumber() || !text.ToLong(&number, 10) || number < minimum || number > maximum)
        return false;
    value = static_cast<int32_t>(number);
    return true;
}

bool ReadUnsigned(const wxString& text, uint32_t& value)
{
    // The framework's unsigned conversion would turn "-1" into the largest value: a negative
    // text is no unsigned decimal.
    unsigned long number = 0;
    // The comparison with UINT32_MAX matters where unsigned long has 64 bits: 4294967296 converts
    // there, but would become 0 in the cast below.
    if (!text.IsNumber() || text.StartsWith(wxS("-")) || !text.ToULong(&number, 10) ||
        number > UINT32_MAX)
        return false;
    value = static_cast<uint32_t>(number);
    return true;
}

bool IsOneOf(const wxString& text, std::initializer_list<const char*> allowed)
{
    for (const char* candidate : allowed) {
        if (text == candidate)
            return true;
    }
    return false;
}

bool IsOrientationVerdict(const wxString& text)
{
    return IsOneOf(text, {"R", "I", "N", "#R", "#I"});
}

// One row for each beam: the tag that names it in the record, the member of MeasureResults its
// values go to, and the notes for a manual mark on both verdicts, the vertical one or the
// horizontal one. The member pointer lets ParseResults treat the four beams with the same code.
struct BeamBlock {
    const char* tag;
    BeamResult MeasureResults::*member;
    const char* both;
    const char* vertical;
    const char* horizontal;
};

// The notes are marked for the catalog here and translated when they are added.
const BeamBlock kBlocks[] = {
    {"ANS", &MeasureResults::AnabSx, wxTRANSLATE("Low Beam Left orientation was manually evaluated"),
     wxTRANSLATE("Low Beam Left: vertical orientation was manually evaluated"),
     wxTRANSLATE("Low Beam Left: horizontal orientation was manually evaluated")},
    {"ABS", &MeasureResults::AbbSx, wxTRANSLATE("High Beam Left orientation was manually evaluated"),
     wxTRANSLATE("High Beam Left: vertical orientation was manually evaluated"),
     wxTRANSLATE("High Beam Left: horizontal orientation was manually evaluated")},
    {"AND", &MeasureResults::AnabDx,
     wxTRANSLATE("Low Beam Right orientation was manually evaluated"),
     wxTRANSLATE("Low Beam Right: vertical orientation was manually evaluated"),
     wxTRANSLATE("Low Beam Right: horizontal orientation was manually evaluated")},
    {"ABD", &MeasureResults::AbbDx,
     wxTRANSLATE("High Beam Right orientation was manually evaluated"),
     wxTRANSLATE("High Beam Right: vertical orientation was manually evaluated"),
     wxTRANSLATE("High Beam Right: horizontal orientation was manually evaluated")},
};

// One block's data: vertical verdict, horizontal verdict, illuminance verdict, lux.
bool ReadBlockData(const wxString& data, BeamResult& beam)
{
    const wxArrayString parts = tester::SplitFields(data, ',');
    // The count is tested first because parts[0] to parts[3] are read afterwards. The illuminance
    // verdict has no form with "#", so its single character can be stored as it is.
    if (parts.size() != 4 || !IsOrientationVerdict(parts[0]) || !IsOrientationVerdict(parts[1]) ||
        !IsOneOf(parts[2], {"R", "I", "N"}))
        return false;
    beam.Vert = parts[0];
    beam.Orizz = parts[1];
    beam.EsitoIllumLux = static_cast<wchar_t>(parts[2][0].GetValue());
    // When the lux value fails, the verdicts are already in the beam; ParseResults passes a local
    // one and drops it.
    return ReadUnsigned(parts[3], beam.IllumLux);
}

wxString FormatIfValid(const wxDateTime& time, const wxString& format)
{
    // wxWidgets asserts when an invalid date is formatted, so such a date gives an empty text
    // instead.
    return time.IsValid() ? time.Format(format) : wxString();
}

// A one-character value as text; a NUL character gives nothing.
wxString CharText(wxUniChar c)
{
    return c == 0 ? wxString() : wxString(c);
}

}  // namespace

bool ParseResults(const wxString& record, const wxDateTime& start, const wxDateTime& now,
                  const wxString& operatorName, MeasureResults& results, wxArrayString& notes)
{
    notes.Clear();
    const wxArrayString fields = tester::SplitFields(record, kRS);
    if (fields.size() < 2)
        return false;

    // These four values stand even when a later field breaks a rule, but not when the record has
    // fewer than two fields.
    results.DataMisura = FormatIfValid(start, wxS("%d%m%Y"));
    results.InizioMisura = FormatIfValid(start, wxS("%H%M%S"));
    results.FineMisura = FormatIfValid(now, wxS("%H%M%S"));
    results.Operatore = operatorName;

    // Fields are read in order; a missing one ends the record like a broken rule.
    size_t next = 0;
    wxString field;
    // A complete record supplies 15 fields: four limits, height, inclination, beam type, and a tag
    // with its data for each of four beams. Once the fields run out, the text keeps its last
    // value, so callers must test the result before using it.
    auto take = [&]() {
        if (next >= fields.size())
            return false;
        field = fields[next++];
        return true;
    };

    int32_t* const limits[] = {&results.LimiteMinLuxAnab, &results.LimiteMaxLuxAnab,
                               &results.LimiteMinLuxAbb, &results.LimiteMaxLuxAbb};
    for (int32_t* limit : limits) {
        if (!take() || !ReadSigned(field, 0, 150000, *limit))
            return false;
    }

    if (!take())
        return false;
    // The mark is removed from a copy, for the range check only. With "#80" the number checked is
    // 80, a note is added, and "#80" is what the results keep.
    wxString height = field;
    if (height.StartsWith(wxS("#"))) {
        notes.Add(_("Beam height inserted manually"));
        height.Remove(0, 1);
    }
    uint32_t heightValue = 0;
    if (!ReadUnsigned(height, heightValue) || heightValue < 20 || heightValue > 150)
        return false;
    results.AltezzaAnab = field;

    int32_t inclination = 0;
    if (!take() || !ReadSigned(field, -400, 200, inclination))
        return false;
    // The record carries hundredths: -120 becomes -1.2, and the accepted range is -4 to 2.
    results.InclinazioneAnab = static_cast<float>(inclination) / 100.0f;

    if (!take() || !IsOneOf(field, {"A", "#A", "S", "#S"}))
        return false;
    if (field.StartsWith(wxS("#")))
        notes.Add(_("Beam type inserted manually"));
    results.TipoAnab = field;

    bool seen[WXSIZEOF(kBlocks)] = {};
    // The beams may come in any order, since the tag and not the position selects the row of
    // kBlocks.
    for (int block = 0; block < 4; ++block) {
        if (!take())
            return false;
        const wxString tag = field;
        BeamResult beam;
        if (!take() || !ReadBlockData(field, beam))
            return false;
        size_t which = 0;
        while (which < WXSIZEOF(kBlocks) && tag != kBlocks[which].tag)
            ++which;
        if (which == WXSIZEOF(kBlocks))
            return false;

        const BeamBlock& kind = kBlocks[which];
        // Marks on both verdicts give one combined note rather than two separate ones.
        const bool vertical = beam.Vert.StartsWith(wxS("#"));
        const bool horizontal = beam.Orizz.StartsWith(wxS("#"));
        if (vertical && horizontal)
            notes.Add(wxGetTranslation(kind.both));
        else if (vertical)
            notes.Add(wxGetTranslation(kind.vertical));
        else if (horizontal)
            notes.Add(wxGetTranslation(kind.horizontal));
        results.*kind.member = beam;
        seen[which] = true;
    }
    // Four blocks were read, so a repeated tag means that another one is absent. With ANS, ANS,
    // AND, ABD the entry for ABS is still false and the record is refused; passing here proves
    // that each beam came exactly once.
    for (bool tagSeen : seen) {
        if (!tagSeen)
            return false;
    }
    return true;
}

wxUniChar VerdictLetter(const wxString& verdict)
{
    // "#I" gives the character at position 1, which is I. A lone "#" has length 1, so position 1
    // lies past its end and the result is NUL, as for an empty text.
    const size_t at = verdict.StartsWith(wxS("#")) ? 1 : 0;
    return at < verdict.length() ? verdict[at] : wxUniChar(0);
}

bool IsIrregular(const MeasureResults& results)
{
    for (const BeamResult* beam :
         {&results.AnabDx, &results.AnabSx, &results.AbbDx, &results.AbbSx}) {
        if (beam->EsitoIllumLux == L'I' || VerdictLetter(beam->Vert) == 'I' ||
            VerdictLetter(beam->Orizz) == 'I')
            return true;
    }
    return false;
}

wxString OverallVerdict(const MeasureResults& results)
{
    bool manual = false;
    for (const BeamResult* beam :
         {&results.AnabDx, &results.AnabSx, &results.AbbDx, &results.AbbSx}) {
        // The mark and the letter are gathered independently and may come from different beams:
        // "#R" on one and "I" on another give "#I".
        if (beam->Vert.StartsWith(wxS("#")) || beam->Orizz.StartsWith(wxS("#")))
            manual = true;
    }
    const wxString verdict = IsIrregular(results) ? wxS("I") : wxS("R");
    return manual ? wxS("#") + verdict : verdict;
}

wxString KeyWithControlCharacter(const wxTextFile& buffer)
{
    for (size_t i = 0; i < buffer.GetLineCount(); ++i) {
        const wxString& line = buffer.GetLine(i);
        if (acceptance::HasControlCharacter(line))
            return line.BeforeFirst('=');
    }
    return wxString();
}

void AppendFirstGenerationLines(wxTextFile& buffer, const DeviceInfo& device,
                                const MeasureResults& results)
{
    // The verdict lines of the single beams lose their "#" through VerdictLetter, so for them a
    // manual evaluation shows only in this overall text. Height and beam type keep their own
    // marks.
    const wxString esito = OverallVerdict(results);
    // This table fixes the order of the beams in each of the four groups of lines below: low beam
    // before high beam, right before left.
    const struct {
        const char* name;
        const BeamResult* beam;
    } beams[] = {{"AnabDx", &results.AnabDx},
                 {"AnabSx", &results.AnabSx},
                 {"AbbDx", &results.AbbDx},
                 {"AbbSx", &results.AbbSx}};

    buffer.AddLine(wxS("[ProvaFari]"));
    buffer.AddLine(wxS("Marca=") + device.Marca);
    buffer.AddLine(wxS("Tipo=") + device.Tipo);
    buffer.AddLine(wxS("NumOmologa=") + device.NumOmologa);
    buffer.AddLine(wxS("NumSerie=") + device.NumSerie);
    buffer.AddLine(wxS("NumVersioneSoftware=") + device.NumVersioneSoftware);
    buffer.AddLine(wxS("DataScadenza=") + device.DataScadenza);
    buffer.AddLine(wxS("AltezzaAnab=") + results.AltezzaAnab);
    buffer.AddLine(wxS("TipoAnab=") + results.TipoAnab);
    for (const auto& b : beams)
        buffer.AddLine(wxString(wxS("Vert")) + b.name + "=" + CharText(VerdictLetter(b.beam->Vert)));
    for (const auto& b : beams)
        buffer.AddLine(wxString(wxS("Orizz")) + b.name + "=" +
                       CharText(VerdictLetter(b.beam->Orizz)));
    // The number is padded to six digits, so 850 is written as 000850; a longer one is not cut.
    // The cast matches the argument to "%lu", whatever type uint32_t is on the platform.
    for (const auto& b : beams)
        buffer.AddLine(wxString::Format("IllumLux%s=%06lu", b.name,
                                        static_cast<unsigned long>(b.beam->IllumLux)));
    // A NUL verdict leaves nothing after the "=", but the line is still written, so the number of
    // lines does not depend on the values.
    for (const auto& b : beams)
        buffer.AddLine(wxString(wxS("EsitoIllumLux")) + b.name + "=" +
                       CharText(b.beam->EsitoIllumLux));
    buffer.AddLine(wxS("Esito=") + esito);
    buffer.AddLine(wxS("CodErrore=") + device.CodErrore);
    buffer.AddLine(wxS("DataMisura=") + results.DataMisura);
    buffer.AddLine(wxS("InizioMisura=") + results.InizioMisura);
    buffer.AddLine(wxS("FineMisura=") + results.FineMisura);
    buffer.AddLine(wxS("Operatore=") + results.Operatore);
}

}  // namespace overhaul
