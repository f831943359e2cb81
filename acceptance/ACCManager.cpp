// Verbose records of this file go under their own component, so they can be enabled alone.
#define wxLOG_COMPONENT "ACCMANAGER/VALIDATE"

#include "acceptance/ACCManager.h"

#include <algorithm>
#include <vector>
#include <wx/fileconf.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/textfile.h>

#include "acceptance/AcceptanceText.h"
#include "acceptance/FieldChecks.h"

using acceptance::HasControlCharacter;
using acceptance::IsControlCharacter;
using acceptance::IsBeforeToday;
using acceptance::IsNumeric;
using acceptance::IsNumericOrEmpty;
using acceptance::IsUpperAlpha;
using acceptance::IsValidDate;
using acceptance::IsValidTime;
using acceptance::IsVisualOutcome;
using acceptance::IsYesNoString;
using acceptance::Utf16Length;

namespace {

using Keys = std::vector<const wchar_t*>;

// One section of the format: its header, its value rules and its expected keys.
struct SectionRule {
    // Compared with a whole line of the file, so it keeps its square brackets.
    const wchar_t* header;
    // Pointer to a member function; CheckStructure calls it on this object with the name and value
    // of each field line of the section.
    ACCManager::FieldValidator validator;
    // Keys required whatever the vehicle class. Each key listed for the vehicle at hand must
    // appear in its section exactly once.
    Keys allClasses;
    Keys lightAdds;  // vehicle class 1
    Keys heavyAdds;  // vehicle class 2
    bool heavyOnly;  // a section of class 2 only
};

// Named once because both the rule table and CheckStructure need it: the section found for a heavy
// bus must have a rule under the very same text.
const wchar_t kBusSection[] = L"[Vis_CtrlSupplBus]";

// The thirteen sections of every file, then the one of a heavy bus.
const std::vector<SectionRule>& SectionRules()
{
    // Built on the first call and kept for the life of the process. It holds pointers to string
    // literals, so the entries stay valid. A new section needs its header, its validator and its
    // keys here; the other methods take the format from this table.
    static const std::vector<SectionRule> rules = {
        {L"[IdentificazioneProtocollo]", &ACCManager::CheckIdentificazioneProtocolloField,
         {L"Versione", L"Data"}, {}, {}, false},
        {L"[Prenotazione]", &ACCManager::CheckPrenotazioneField,
         {L"DataAccettazione", L"DataPrenotazione", L"Ora", L"Operatore", L"Linea",
          L"TipoRevisione", L"CognomeDenominazione", L"Nome", L"Sesso", L"DataNascita",
          L"LuogoNascita", L"ProvinciaNascita", L"Indirizzo", L"CAP", L"Citta", L"Provincia",
          L"Telefono", L"Note"},
         {}, {}, false},
        {L"[DatiLibrettoVeicolo]", &ACCManager::CheckDatiLibrettoVeicoloField,
         {L"Targa", L"NumOmologazione", L"TipoVeicolo", L"DescrizioneVeicolo", L"Telaio",
          L"Fabbrica", L"Tipo", L"TipoMotore", L"AnnoPrimaImm", L"DataRilascio", L"DataUltimaRev",
          L"Alimentazione_1", L"Alimentazione_2", L"Km", L"Tara", L"MassaComplessiva",
          L"MassaRimorchiabile", L"Cilindrata", L"PotMaxkW", L"PotFiscaleCV", L"Decibel",
          L"GiriMotoredB", L"Veicolo4WD", L"ImpiantoABS", L"NumTotalePosti",
          L"FrenoStazionamento", L"FrenoSoccorso", L"NumTotaleAssi", L"NumAssiStazionamento"},
         {}, {}, false},
        {L"[Vis_DispositiviFrenatura]", &ACCManager::CheckVisDispositiviFrenaturaField,
         {L"StatoMeccanicoFrenoServizio_111", L"EfficienzaFrenoServizio_112",
          L"EquilibraturaFrenoServizio_113", L"StatoMeccanicoFrenoStaz_121",
          L"EfficienzaFrenoStaz_122", L"StatoMeccanicoFrenoRimSemirimorchio_141",
          L"EfficienzaFrenoRimSemirimorchio_142"},
         {},
         {L"PompaVuotoCompressoreFrenoServizio_114", L"EquilibraturaFrenoSocc_123",
          L"StatoMeccanicoFrenoStaz_131", L"EfficienzaFrenoStaz_132"},
         false},
        {L"[Vis_Sterzo]", &ACCManager::CheckVisSterzoField,
         {L"StatoMeccanicoSterzo_21", L"GiocoSterzo_22", L"FissaggioSistemaSterzo_23"},
         {L"CuscinettiRuota_24"}, {}, false},
        {L"[Vis_Visibilita]", &ACCManager::CheckVisVisibilitaField,
         {L"CampoVisibilita_31", L"Vetri_32", L"Retrovisori_33", L"Tergicristallo_34",
          L"Lavavetro_35"},
         {}, {}, false},
        {L"[Vis_ImpiantoElettrico]", &ACCManager::CheckVisImpiantoElettricoField,
         {L"StatoFunzionamentoProiettoriAbbAnab_411", L"OrientVertAnabDx_41211",
          L"OrientVertAnabSx_41212", L"OrientOrizzAnabDx_41213", L"OrientOrizzAnabSx_41214",
          L"IllumLuxAnabDx_41215", L"IllumLuxAnabSx_41216", L"OrientVertAbbDx_41221",
          L"OrientVertAbbSx_41222", L"OrientOrizzAbbDx_41223", L"OrientOrizzAbbSx_41224",
          L"IllumLuxAbbDx_41225", L"IllumLuxAbbSx_41226", L"CommutazioneAbbAnab_413"},
         {L"LuciPosizione_421", L"LuciArresto_422", L"IndicatoriLuminosiDirezione_423",
          L"ProiettoriRetromarcia_424", L"ProiettoriFendinebbia_425",
          L"DispositivoIlluminazioneTarga_426", L"Catarifrangenti_427",
          L"LuciSegnalazionePericolo_428"},
         {L"EfficaciaVisiva_414", L"LuciPosIngStatoFunzionam_421",
          L"LuciPosIngColoreEfficaciaVisiva_422", L"LuciArrestoStatoFunzionam_431",
          L"LuciArrestoColoreEfficaciaVisiva_432", L"IndicLumDirezStatoFunz_441",
          L"IndicLumDirezColoreEffVisiva_442", L"IndicLumDirezCommutazione_443",
          L"IndicLumDirezFreqLamp_444", L"ProiettFendAntPostPosizione_451",
          L"ProiettFendAntPostStatoFunz_452", L"ProiettFendAntPostColEffVisiva_453",
          L"ProiettRetromStatoFunz_461", L"ProiettRetromColEffVisiva_461",
          L"DispositivoIllumTarga_47", L"Catarinfrangenti_48", L"Spie_49",
          L"CollElettriciTrainRimorchio_410", L"CircuitoElettrico_411"},
         false},
        {L"[Vis_AssiRuotePneumaticiSospensioni]",
         &ACCManager::CheckVisAssiRuotePneumaticiSospensioniField,
         {L"Assi_51", L"RuotePneumatici_52", L"Sospensioni_53"}, {}, {}, false},
        {L"[Vis_TelaioElementiFissatiTelaio]",
         &ACCManager::CheckVisTelaioElementiFissatiTelaioField,
         {L"StatoGeneraleTelaioElementiFissatiTelaio_611", L"TubiScaricoSilenziatori_612",
          L"SerbatoiTubiCarburante_613"},
         {L"SupportoRuotaScorta_614", L"SicurezzaDispositivoAccoppiamento_615",
          L"StatoStrutturaleCarrozzeria_621", L"PorteSerrature_622"},
         {L"CarattGeomStatoProtAutocarri_614", L"SupportoRuotaScorta_615",
          L"SicurezzaDispositivoAccoppiamento_616", L"StatoGeneraleCabinaCarrozzeria_621",
          L"Fissaggio_622", L"PorteSerrature_623", L"Pavimento_624", L"SedileConducente_625",
          L"Predellini_626"},
         false},
        {L"[Vis_AltriEquipaggiamenti]", &ACCManager::CheckVisAltriEquipaggiamentiField,
         {L"DispositivoPlurifunzionaleSoccorso_74", L"TriangoloSegnalazioneVeicoloFermo_75"},
         {L"FissaggioSedileConducente_71", L"FissaggioBatteria_72", L"AvvisatoreAcustico_73",
          L"SicurezzaMontaggioCintureSicurezza_761", L"StatoCintureSicurezza_762",
          L"FunzionamentoCintureSicurezza_763"},
         {L"CintureSicurezza_71", L"Estintori_72", L"SerratureDispAntifurto_73",
          L"CassettaProntoSoccorso_76", L"PannRifrangentiPost_77", L"CuneoFermaRuota_78",
          L"AvvisatoreAcustico_79", L"Tachimetro_710", L"Tachigrafo_711"},
         false},
        {L"[Vis_EffettiNocivi]", &ACCManager::CheckVisEffettiNociviField,
         {L"Rumori_81", L"GasScarico_82", L"EliminazioneDisturbiRadio_83"}, {}, {}, false},
        {L"[Vis_IdentificazioneVeicolo]", &ACCManager::CheckVisIdentificazioneVeicoloField,
         {L"DataControlli", L"OraInizioControlli", L"OraFineControlli", L"Operatore"},
         {L"Targa_91", L"Telaio_92"}, {L"Targa_101", L"Telaio_102"}, false},
        {L"[EsitoComplessivo]", &ACCManager::CheckEsitoComplessivoField,
         {L"EsitoRevisione", L"DataEffettiva", L"Note"}, {}, {}, false},
        {kBusSection, &ACCManager::CheckVisCtrlSupplBusField,
         {},
         {},
         {L"UscitaSicurezza_91", L"Riscaldamento_92", L"SistemaAreazione_93",
          L"DisposizSedili_94", L"IllumInterna_95"},
         true},
    };
    return rules;
}

// Both bounds are inclusive, and a lower bound of 0 lets the empty value through. Length is
// counted by Utf16Length, not by wxString::length, so the limits keep one unit throughout the
// field rules.
bool LengthIn(const wxString& value, size_t low, size_t high)
{
    const size_t length = Utf16Length(value);
    return length >= low && length <= high;
}

// Digits only within the length range; a lower bound of 1 or more rejects the empty value.
bool DigitsIn(const wxString& value, size_t low, size_t high)
{
    return LengthIn(value, low, high) && IsNumericOrEmpty(value, 0, false);
}

// Takes its own copy of the value because Trim changes the string in place; " 100 " and "100" both
// match "100". This is looser than CheckStructure, which refuses the outer spaces later and can
// name the row.
bool IsTrimmedTo(wxString value, const wxString& expected)
{
    return value.Trim(true).Trim(false) == expected;
}

}  // namespace

// A file that can't be read does not throw: m_loaded stays false and m_lastError holds the text.
// m_loaded is set here only, so a later direct call of Load reports through its return value.
ACCManager::ACCManager(const wxString& fileName)
{
    InitValueTables();
    m_loaded = Load(fileName);
}

// Defined here and not in the header, because the header only forward-declares wxTextFile and the
// unique_ptr needs the full type to delete it.
ACCManager::~ACCManager() = default;

// Fills the sets of permitted words that the field rules look up. A lookup compares the whole
// value, case included, so each accepted spelling needs its own entry.
void ACCManager::InitValueTables()
{
    m_setTipoRevisione = {L"ANNUALI", L"PERIODICHE", L"STRAORDINARIE"};
    m_setTipoVeicolo = {L"LEGGERO", L"PESANTE"};
    // Descriptions accepted for class 1. AUTOBUS is in this set and in the heavy one, but only the
    // heavy bus gets the extra section.
    m_setDescrizioneLeggero = {L"AUTOVETTURA", L"AUTOCARRO", L"AUTOCARAVAN", L"AUTOBUS", L"PROMISCUO",
                               L"RIMORCHIO", L"SEMIRIMORCHIO", L"USO SPECIALE",
                               L"TRASPORTO SPECIFICO", L"MOTOCICLO", L"TRICICLO", L"QUADRICICLO",
                               L"CICLOMOTORE", L"TRATTORE STRADALE",
                               L"TRATTORE PER SEMIRIMORCHIO"};
    m_setDescrizionePesante = {L"AUTOCARRO", L"RIMORCHIO", L"SEMIRIMORCHIO", L"USO SPECIALE",
                               L"TRASPORTO SPECIFICO", L"AUTOBUS", L"TRATTORE STRADALE",
                               L"TRATTORE PER SEMIRIMORCHIO"};
    // Two spellings of the first fuel are listed, with and without the space. "NESSUNA" is left
    // out on purpose of lookup: only Alimentazione_2 accepts it, by a separate test.
    m_setAlimentazione = {L"BENZINA< 86", L"BENZINA<86", L"BENZINA NO CAT", L"BENZINA CAT",
                          L"DIESEL ASPIRATO CON CORRETTORE", L"DIESEL ASPIRATO SENZA CORRETTORE",
                          L"DIESEL TURBO COMPRESSO", L"METANO", L"GPL", L"ELETTRICO", L"MISCELA"};
    m_setFrenoSoccorso = {L"XX", L"TT", L"LL", L"HH", L"HT", L"STAZIONAMENTO", L"NESSUNO", L"NON NOTO"};
    m_setFrenoStazionamento = {L"PEDALE", L"MANO"};
}

// Can be called again for another file. The vehicle class and description are not touched here;
// they keep their former values until CheckContent has read the new file.
bool ACCManager::Load(const wxString& fileName)
{
    // Replaces any earlier file before the new one is tried, so after a failure m_file is set but
    // not opened. Validate therefore tests both the pointer and IsOpened.
    m_file.reset(new acceptance::AcceptanceTextFile);
    // wxTextFile asserts on an empty name; such a path names no file anyway.
    if (fileName.empty() || !m_file->Open(fileName)) {
        m_lastError = wxString::Format(_("Error opening the file \"%s\"!"), fileName);
        return false;
    }
    return true;
}

// Runs the three checks in a fixed order and stops at the first failure. CheckContent must come
// first because it sets the vehicle class and description from which CheckStructure picks sections
// and keys; CheckReadValues cuts up lines without testing their form, so it needs the structure to
// have passed.
bool ACCManager::Validate(wxString& error)
{
    if (!m_file || !m_file->IsOpened())
        m_lastError = _("Acceptance file not yet loaded!");
    else if (CheckContent() && CheckStructure() && CheckReadValues())
        return true;
    // Reached on failure only. Each failing path has put its text into m_lastError by now,
    // including the case of a file that was not loaded, where it replaces the text left by Load.
    error = m_lastError;
    return false;
}

// Looks at the few values that decide how the rest is judged: format version, dates and vehicle
// kind. It leaves malformed or missing fields elsewhere to CheckStructure, which can name the
// section and row.
bool ACCManager::CheckContent()
{
    // OpenAcceptanceConfig hands over only the groups and keys listed here. A Read of any other
    // key would give its default even if the file has it, so a new Read below needs a new entry
    // here.
    static const std::vector<acceptance::IniGroup> wanted = {
        {"IdentificazioneProtocollo", {"Versione", "Data"}},
        {"Prenotazione", {"DataAccettazione", "DataPrenotazione"}},
        {"DatiLibrettoVeicolo", {"TipoVeicolo", "DescrizioneVeicolo"}},
    };
    // Reads the file from disk again by its name; the lines already held in m_file are not used
    // for this check.
    const std::unique_ptr<wxFileConfig> config =
        acceptance::OpenAcceptanceConfig(m_file->GetName(), wanted);
    // Null means that the file could not be read from disk. Text that can't be decoded gives an
    // empty configuration instead, which ends in the missing-section error just below.
    if (!config) {
        m_lastError = _("Error opening acceptance file: unable to validate the content.");
        return false;
    }
    if (!config->HasGroup(wxS("/IdentificazioneProtocollo"))) {
        m_lastError =
            _("Acceptance file not compliant: missing section \"IdentificazioneProtocollo\".");
        return false;
    }
    // The default is an empty string, so a missing key fails in the same way as a wrong version.
    if (!IsTrimmedTo(config->Read(wxS("/IdentificazioneProtocollo/Versione"), wxString()), wxS("100")) ||
        !IsTrimmedTo(config->Read(wxS("/IdentificazioneProtocollo/Data"), wxString()), wxS("02111999"))) {
        m_lastError = _("Acceptance file version doesn't match.");
        return false;
    }
    // A missing section is no error at this point; CheckStructure reports it by name.
    if (config->HasGroup(wxS("/Prenotazione"))) {
        const wxString accepted = config->Read(wxS("/Prenotazione/DataAccettazione"), wxString());
        const wxString booked = config->Read(wxS("/Prenotazione/DataPrenotazione"), wxString());
        // A date that is not valid is passed over here, so that CheckStructure can refuse it with
        // its field name and row.
        if (IsValidDate(accepted)) {
            // The file is accepted only on the day of its acceptance date: a well-formed date of
            // yesterday or tomorrow fails.
            if (accepted != acceptance::TodayText()) {
                m_lastError = _("Invalid acceptance date.");
                return false;
            }
            // The acceptance date is known to equal today here, so comparing the reservation with
            // today is the same as comparing it with the acceptance date, as the message says.
            if (acceptance::IsAfterToday(booked)) {
                m_lastError = _("Invalid reservation date: it is later than the acceptance date.");
                return false;
            }
        }
    }
    wxString type = config->Read(wxS("/DatiLibrettoVeicolo/TipoVeicolo"), wxString());
    type.Trim(true).Trim(false);
    // Any other word, or a missing key, gives class 0 and no error yet. CheckStructure then fails
    // at the field itself, since TipoVeicolo must be one of the same two words and
    // DescrizioneVeicolo is refused for class 0.
    m_vehicleClass = type == wxS("LEGGERO") ? 1 : type == wxS("PESANTE") ? 2 : 0;
    // Kept trimmed because CheckStructure compares it with AUTOBUS to decide whether the bus
    // section is required.
    m_vehicleDescription = config->Read(wxS("/DatiLibrettoVeicolo/DescrizioneVeicolo"), wxString());
    m_vehicleDescription.Trim(true).Trim(false);
    // Drops the text of an earlier failure, so a file that passes does not keep an old message.
    m_lastError.clear();
    return true;
}

// Builds the checklist for one section, with every flag unset. The result depends on
// m_vehicleClass, so CheckContent must have run. False comes with an empty map and means an
// unknown header or a section that this class does not have.
bool ACCManager::GetSectionFields(const wxString& section, FieldMap& fields) const
{
    fields.clear();
    for (const SectionRule& rule : SectionRules()) {
        if (section != rule.header)
            continue;
        // The class is the only condition tested here; that the vehicle must also be a bus is
        // decided in CheckStructure.
        if (rule.heavyOnly && m_vehicleClass != 2)
            return false;
        for (const wchar_t* key : rule.allClasses)
            fields.emplace(key, false);
        // The additions of one class are unknown names for the other. [Vis_Sterzo] has three
        // common keys and CuscinettiRuota_24 for light vehicles, so class 1 expects four keys and
        // class 2 three.
        if (m_vehicleClass == 1)
            for (const wchar_t* key : rule.lightAdds)
                fields.emplace(key, false);
        // In [Vis_DispositiviFrenatura] the seven common keys and four heavy ones make eleven for
        // class 2, against seven for class 1.
        if (m_vehicleClass == 2)
            for (const wchar_t* key : rule.heavyAdds)
                fields.emplace(key, false);
        return true;
    }
    return false;
}

// Walks the lines once, holding the current section, its key checklist and its validator. Sections
// may come in any order, and so may the keys within one, but each must occur exactly once. A
// section is complete only when the next header or the end of the file is reached. Stops at the
// first error.
bool ACCManager::CheckStructure()
{
    using SectionMap = std::map<wxString, bool, acceptance::Utf16Compare>;
    // Headers expected for this vehicle, each with a flag that is set once its header line is met.
    SectionMap sections;
    std::map<wxString, FieldValidator, acceptance::Utf16Compare> validators;
    for (const SectionRule& rule : SectionRules()) {
        // Holds the validator of every section, the bus one included. All headers put into the
        // section map come from the same table, so the lookups by operator[] below find an entry
        // and don't create a null pointer.
        validators.emplace(rule.header, rule.validator);
        if (!rule.heavyOnly)
            sections.emplace(rule.header, false);
    }
    // Both conditions are needed. A light AUTOBUS has thirteen sections and a heavy one fourteen;
    // for any other vehicle the bus header is refused as an invalid section.
    if (m_vehicleClass == 2 && m_vehicleDescription == wxS("AUTOBUS"))
        sections.emplace(kBusSection, false);

    // Stores the text and yields false, so that one return statement both records the error and
    // ends the check.
    auto fail = [this](const wxString& message) {
        m_lastError = message;
        return false;
    };
    // Searches in the order of the map, not of the file or the rule table. If several keys are
    // missing, the one reported is the first by the map's comparison.
    auto firstUnseen = [](const auto& map) {
        return std::find_if(map.begin(), map.end(), [](const auto& entry) { return !entry.second; });
    };

    // Lines are looked at in place: a line can be megabytes long.
    wxTextFile& file = *m_file;
    const wxString* line = &file.GetFirstLine();
    while (!file.Eof() && line->empty())
        line = &file.GetNextLine();
    if (file.Eof()) {
        // Nothing but empty lines: every section is missing.
        return fail(wxString::Format(_("Error: missing section '%s'"), sections.begin()->first));
    }

    // The first line that isn't empty must be a header. The whole line is compared, so a space
    // after the closing bracket makes it an invalid row.
    SectionMap::iterator current = sections.find(*line);
    if (current == sections.end()) {
        // GetCurrentLine counts from 0; rows in messages count from 1.
        return fail(wxString::Format(_("Error at row %d in acceptance file: invalid row."),
                                     static_cast<int>(file.GetCurrentLine() + 1)));
    }
    FieldMap fields;
    current->second = true;
    // The result needs no test: a header taken from the section map belongs to this vehicle's
    // class, and the bus header is there only for class 2.
    GetSectionFields(current->first, fields);
    FieldValidator validator = validators[current->first];
    wxLogVerbose("Sezione %s trovata alla riga %d.", current->first,
                 static_cast<int>(file.GetCurrentLine() + 1));

    for (line = &file.GetNextLine(); !file.Eof(); line = &file.GetNextLine()) {
        // Empty lines are allowed anywhere and still count in the row numbers. A line of spaces
        // isn't empty and fails as an invalid row.
        if (line->empty())
            continue;
        const int row = static_cast<int>(file.GetCurrentLine() + 1);
        // The first '=' separates name and value, so a value may contain more of them: "Note=a=b"
        // gives the name "Note" and the value "a=b". Any line with an '=' is treated as a field,
        // even one that starts with a bracket.
        const int equals = line->Find('=');
        if (equals == wxNOT_FOUND) {
            const SectionMap::iterator header = sections.find(*line);
            if (header == sections.end()) {
                // Only picks the clearer message: bracketed text is reported as an unknown
                // section, anything else as an invalid row. The line is known not to be empty, so
                // its first and last characters exist.
                if ((*line)[0] == '[' && line->Last() == ']')
                    return fail(wxString::Format(
                        _("Error at row %d in acceptance file: invalid section '%s'."), row,
                        *line));
                return fail(
                    wxString::Format(_("Error at row %d in acceptance file: invalid row."), row));
            }
            // A new header closes the section before it, so the checklist must be complete now.
            // This comes before the duplicate test; an incomplete section is reported first even
            // if the new header is a repeat.
            const FieldMap::const_iterator missing = firstUnseen(fields);
            if (missing != fields.end())
                return fail(wxString::Format(_("Error in section %s: missing field '%s'."),
                                             current->first, missing->first));
            if (header->second) {
                wxLogVerbose("Sezione %s duplicata alla riga %d.", header->first, row);
                return fail(wxString::Format(_("Duplicated section %s at row %d."), header->first,
                                             row));
            }
            // The current section, its flag, the checklist and the validator have to change
            // together. A checklist or validator left from the previous section would judge the
            // coming fields by the wrong rules.
            current = header;
            current->second = true;
            GetSectionFields(current->first, fields);
            validator = validators[current->first];
            wxLogVerbose("Sezione %s trovata alla riga %d.", current->first, row);
            continue;
        }

        // The name is not trimmed: "Nome =x" gives "Nome " with its space, which is not a known
        // key.
        const wxString name = line->Left(equals);
        const wxString value = line->Mid(equals + 1);
        const wxString& section = current->first;
        // Only keys for this section and vehicle class get past this point, so the validators see
        // no other names.
        const FieldMap::iterator field = fields.find(name);
        if (field == fields.end())
            return fail(wxString::Format(
                _("Error in section %s: name of field %s not valid at row %d."), section, name,
                row));
        if (field->second)
            return fail(wxString::Format(
                _("Error in section %s: duplicated field '%s' at row %d."), section, name, row));
        // Set before the value is judged. The order is harmless because a bad value ends the whole
        // check.
        field->second = true;
        // The four tests on the ends of the value exist to give each case its own message, before
        // the field rule is asked. An empty value skips them all; whether it is allowed is up to
        // the field.
        if (!value.empty() && value[0] == ' ')
            return fail(wxString::Format(
                _("Error in section %s: value of field '%s' at row %d has spaces before itself."),
                section, name, row));
        if (!value.empty() && value.Last() == ' ')
            return fail(wxString::Format(
                _("Error in section %s: value of field '%s' at row %d has spaces after itself."),
                section, name, row));
        if (!value.empty() && value[0] == '\t')
            return fail(wxString::Format(_("Error in section %s: value of field '%s' at row %d "
                                           "has TAB characters before itself."),
                                         section, name, row));
        if (!value.empty() && value.Last() == '\t')
            return fail(wxString::Format(_("Error in section %s: value of field '%s' at row %d "
                                           "has TAB characters after itself."),
                                         section, name, row));
        // Calls the current section's rule through the member pointer, on this object because some
        // rules use the value sets and the vehicle class.
        if (!(this->*validator)(name, value)) {
            wxLogVerbose("Campo %s della sezione %s alla riga %d non valido.", name, section, row);
            return fail(wxString::Format(
                _("Error in section %s: value of field '%s' not valid at row %d."), section, name,
                row));
        }
        wxLogVerbose("Campo %s della sezione %s alla riga %d valido.", name, section, row);
    }

    // The last section has no header after it to trigger the completeness test, so it is tested
    // once more here.
    const FieldMap::const_iterator missing = firstUnseen(fields);
    if (missing != fields.end())
        return fail(wxString::Format(_("Error in section %s: missing field '%s'."), current->first,
                                     missing->first));
    // Sections whose header was not met. This can only be known after the last line.
    const SectionMap::const_iterator absent = firstUnseen(sections);
    if (absent != sections.end())
        return fail(wxString::Format(_("Error: missing section '%s'"), absent->first));
    return true;
}

// Collects the fields whose text the INI reader could change, reads just those back and refuses
// any that turn out to hold a control character. For example, the characters a\tb in a note pass
// the line check as a backslash and a letter, but the reader returns a real tab.
bool ACCManager::CheckReadValues()
{
    // The lines passed the field rules as written, but the INI reader that the measurement and
    // the list use unescapes "\\n" into a line break and expands variables: what it gives is what
    // gets written on, so that is what is checked. Only a value with a backslash, a '$' or a
    // control character can read as something else, so only those go through the reader (a
    // free note may be megabytes long). The structure check has passed: every line is a known
    // header or a known key of its section.
    std::vector<acceptance::IniGroup> wanted;
    // Runs parallel to the wanted groups: entry g of both is the same section, here with brackets
    // for the message. Groups without keys are kept too, so the indexes stay aligned.
    std::vector<wxString> headers;
    wxTextFile& file = *m_file;
    for (const wxString* line = &file.GetFirstLine(); !file.Eof(); line = &file.GetNextLine()) {
        if (line->empty())
            continue;
        if ((*line)[0] == '[' && line->Find('=') == wxNOT_FOUND) {
            headers.push_back(*line);
            // Cuts off the two brackets: "[Prenotazione]" has 14 characters, and the 12 from
            // position 1 on are the group name.
            wanted.push_back({line->Mid(1, line->length() - 2), {}});
            continue;
        }
        // The result is used without a test for a missing '=', which holds because each non-empty
        // line that isn't a header passed the structure check as a field.
        const size_t equals = line->find('=');
        const wxString::const_iterator value = line->begin() + equals + 1;
        const bool mayChange = std::any_of(value, line->end(), [](wxUniChar c) {
            return c == '\\' || c == '$' || IsControlCharacter(c);
        });
        // The key belongs to the header met last, hence the last group.
        if (mayChange && !wanted.empty())
            wanted.back().keys.push_back(line->Left(equals));
    }
    // With nothing to look up, the file is not read a second time.
    if (std::all_of(wanted.begin(), wanted.end(),
                    [](const acceptance::IniGroup& group) { return group.keys.empty(); }))
        return true;

    const std::unique_ptr<wxFileConfig> config =
        acceptance::OpenAcceptanceConfig(file.GetName(), wanted);
    if (!config) {
        m_lastError = _("Error opening acceptance file: unable to validate the content.");
        return false;
    }
    for (size_t g = 0; g < wanted.size(); ++g) {
        for (const wxString& key : wanted[g].keys) {
            // The path is absolute, from the root of the configuration, and the result is the text
            // after unescaping and expansion.
            if (HasControlCharacter(config->Read("/" + wanted[g].name + "/" + key, wxString()))) {
                m_lastError = wxString::Format(
                    _("Error in section %s: value of field '%s' holds a control character "
                      "once read."),
                    headers[g], key);
                return false;
            }
        }
    }
    return true;
}

// Exact comparison, without the trimming that CheckContent does for the same two values. The final
// false covers a key that the rule table lists but that has no rule here.
bool ACCManager::CheckIdentificazioneProtocolloField(const wxString& name,
                                                     const wxString& value) const
{
    if (name == wxS("Versione"))
        return value == wxS("100");
    if (name == wxS("Data"))
        return value == wxS("02111999");
    return false;
}

// A key added to this section's table entry needs a branch here too, or each of its values is
// refused.
bool ACCManager::CheckPrenotazioneField(const wxString& name, const wxString& value) const
{
    // Only the form is checked; how the two dates relate to today was settled in CheckContent.
    if (name == wxS("DataAccettazione") || name == wxS("DataPrenotazione"))
        return IsValidDate(value);
    if (name == wxS("Ora"))
        return IsValidTime(value);
    if (name == wxS("Operatore"))
        return LengthIn(value, 1, 50);
    // One or two digits: "7" and "12" pass, an empty value and "123" do not.
    if (name == wxS("Linea"))
        return DigitsIn(value, 1, 2);
    if (name == wxS("TipoRevisione"))
        return m_setTipoRevisione.count(value) > 0;
    if (name == wxS("CognomeDenominazione"))
        return LengthIn(value, 1, 25);
    if (name == wxS("Nome"))
        return LengthIn(value, 0, 20);
    if (name == wxS("Sesso"))
        return value.empty() || value == wxS("M") || value == wxS("F");
    if (name == wxS("DataNascita"))
        return value.empty() || IsBeforeToday(value);
    if (name == wxS("LuogoNascita"))
        return LengthIn(value, 0, 25);
    // May be left empty, unlike Provincia below, which needs its two capital letters.
    if (name == wxS("ProvinciaNascita"))
        return value.empty() || (Utf16Length(value) == 2 && IsUpperAlpha(value));
    if (name == wxS("Indirizzo"))
        return LengthIn(value, 1, 30);
    if (name == wxS("CAP"))
        return DigitsIn(value, 5, 5);
    if (name == wxS("Citta"))
        return LengthIn(value, 1, 25);
    if (name == wxS("Provincia"))
        return Utf16Length(value) == 2 && IsUpperAlpha(value);
    if (name == wxS("Telefono"))
        return LengthIn(value, 0, 17);
    if (name == wxS("Note"))
        return LengthIn(value, 0, 160);
    return false;
}

bool ACCManager::CheckDatiLibrettoVeicoloField(const wxString& name, const wxString& value) const
{
    if (name == wxS("TipoVeicolo"))
        return m_setTipoVeicolo.count(value) > 0;
    // The vehicle class comes from CheckContent, not from the TipoVeicolo line, so the order of
    // the two lines doesn't matter. MOTOCICLO passes for class 1 and fails for class 2; class 0
    // accepts no description.
    if (name == wxS("DescrizioneVeicolo")) {
        if (m_vehicleClass == 1)
            return m_setDescrizioneLeggero.count(value) > 0;
        if (m_vehicleClass == 2)
            return m_setDescrizionePesante.count(value) > 0;
        return false;
    }
    if (name == wxS("Targa")) {
        if (!LengthIn(value, 4, 10))
            return false;
        // Compares with plain ASCII ranges, so lower-case letters, accented letters, spaces and
        // hyphens are refused: "AB123CD" passes, "AB 123" does not.
        for (wxUniChar c : value)
            if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')))
                return false;
        return true;
    }
    if (name == wxS("Telaio"))
        return LengthIn(value, 1, 20);
    if (name == wxS("Fabbrica") || name == wxS("Tipo") || name == wxS("NumOmologazione"))
        return LengthIn(value, 1, 50);
    if (name == wxS("TipoMotore"))
        return LengthIn(value, 0, 50);
    if (name == wxS("AnnoPrimaImm"))
        return DigitsIn(value, 4, 4);
    if (name == wxS("DataRilascio"))
        return IsBeforeToday(value);
    if (name == wxS("DataUltimaRev"))
        return value.empty() || IsBeforeToday(value);
    if (name == wxS("Alimentazione_1"))
        return m_setAlimentazione.count(value) > 0;
    // The absence of a second fuel must be written out as NESSUNA; an empty value is in neither
    // test and fails.
    if (name == wxS("Alimentazione_2"))
        return value == wxS("NESSUNA") || m_setAlimentazione.count(value) > 0;
    if (name == wxS("Km"))
        return DigitsIn(value, 0, 6);
    if (name == wxS("Tara") || name == wxS("MassaComplessiva") || name == wxS("MassaRimorchiabile") ||
        name == wxS("Cilindrata"))
        return DigitsIn(value, 0, 5);
    // Goes around DigitsIn, which passes 0 as the second argument of the numeric test where this
    // field needs 2. The limit of six counts every character of the value.
    if (name == wxS("PotMaxkW"))
        return Utf16Length(value) <= 6 && IsNumericOrEmpty(value, 2, false);
    if (name == wxS("PotFiscaleCV") || name == wxS("Decibel"))
        return DigitsIn(value, 0, 3);
    if (name == wxS("GiriMotoredB"))
        return DigitsIn(value, 0, 4);
    if (name == wxS("Veicolo4WD") || name == wxS("ImpiantoABS"))
        return Utf16Length(value) == 1 && IsYesNoString(value);
    if (name == wxS("NumTotalePosti"))
        return DigitsIn(value, 1, 3);
    if (name == wxS("FrenoSoccorso"))
        return m_setFrenoSoccorso.count(value) > 0;
    if (name == wxS("FrenoStazionamento"))
        return m_setFrenoStazionamento.count(value) > 0;
    if (name == wxS("NumTotaleAssi") || name == wxS("NumAssiStazionamento"))
        return DigitsIn(value, 1, 1);
    return false;
}

// The plate and chassis outcomes have different key names for each class. All four are accepted
// here, because GetSectionFields has already let through only the pair of the current class.
bool ACCManager::CheckVisIdentificazioneVeicoloField(const wxString& name,
                                                     const wxString& value) const
{
    // The inspection date may still be open, but if it is filled in it must be today's.
    if (name == wxS("DataControlli"))
        return value.empty() || acceptance::IsToday(value);
    if (name == wxS("OraInizioControlli") || name == wxS("OraFineControlli"))
        return value.empty() || IsValidTime(value);
    if (name == wxS("Targa_91") || name == wxS("Telaio_92") || name == wxS("Targa_101") || name == wxS("Telaio_102"))
        return IsVisualOutcome(value, false);
    // Operatore is the one key left at this point. It may be empty here, whereas the one in
    // [Prenotazione] needs at least one character.
    return LengthIn(value, 0, 50);
}

bool ACCManager::CheckEsitoComplessivoField(const wxString& name, const wxString& value) const
{
    // Must be empty: a file that already carries an overall result is not accepted for a new
    // inspection.
    if (name == wxS("EsitoRevisione"))
        return value.empty();
    // DataEffettiva and Note have no rule of their own, so any text passes; CheckStructure still
    // refuses outer spaces and tabs.
    return true;
}

// The single rule behind all sections made up only of visual outcomes. A change here reaches nine
// validators at once; a section that needs its own rule should get it in its own method.
bool ACCManager::CheckVisualField(const wxString& value) const
{
    return IsVisualOutcome(value, false);
}

// The name goes unused, but the parameter must stay for the method to fit FieldValidator. The same
// holds for the other validators that forward to CheckVisualField.
bool ACCManager::CheckVisDispositiviFrenaturaField(const wxString&, const wxString& value) const
{
    return CheckVisualField(value);
}

bool ACCManager::CheckVisSterzoField(const wxString&, const wxString& value) const
{
    return CheckVisualField(value);
}

bool ACCManager::CheckVisVisibilitaField(const wxString&, const wxString& value) const
{
    return CheckVisualField(value);
}

// One rule serves both classes although their checklists differ: 14 common keys plus 8 make 22 for
// a light vehicle, and plus 19 make 33 for a heavy one.
bool ACCManager::CheckVisImpiantoElettricoField(const wxString&, const wxString& value) const
{
    return CheckVisualField(value);
}

bool ACCManager::CheckVisAssiRuotePneumaticiSospensioniField(const wxString&,
                                                             const wxString& value) const
{
    return CheckVisualField(value);
}

// Some keys differ between the classes only by their number, such as SupportoRuotaScorta_614 for
// light and SupportoRuotaScorta_615 for heavy vehicles. A wrong number is caught as an unknown
// name before this rule is asked.
bool ACCManager::CheckVisTelaioElementiFissatiTelaioField(const wxString&,
                                                          const wxString& value) const
{
    return CheckVisualField(value);
}

bool ACCManager::CheckVisAltriEquipaggiamentiField(const wxString&, const wxString& value) const
{
    return CheckVisualField(value);
}

bool ACCManager::CheckVisEffettiNociviField(const wxString&, const wxString& value) const
{
    return CheckVisualField(value);
}

// Reached only for a vehicle of class 2 described as AUTOBUS, since for others CheckStructure
// stops at the header.
bool ACCManager::CheckVisCtrlSupplBusField(const wxString&, const wxString& value) const
{
    return CheckVisualField(value);
}
