// Acceptance files as the station software (or anyone with the exchange folder) leaves them:
// the bytes go through the loader and the validator, the vehicle-data reader of both
// generations, and the INI reading they share. On plain ASCII text that reading must give what
// the framework's own INI reader gives on the same bytes, for every group and entry named in
// the file and in the format.

#include <map>
#include <set>
#include <vector>
#include <wx/datetime.h>
#include <wx/fileconf.h>
#include <wx/sstream.h>

#include "acceptance/ACCManager.h"
#include "acceptance/AcceptanceText.h"
#include "acceptance/FieldChecks.h"
#include "fuzz_support.h"
#include "measurement/overhaul.h"
#include "results_invariant.h"

namespace {

wxString g_path;
std::string g_today;  // ddmmyyyy

const std::vector<wxString> kFormatGroups = {"IdentificazioneProtocollo", "Prenotazione",
                                             "DatiLibrettoVeicolo"};
const std::vector<wxString> kFormatKeys = {
    "Versione", "Data", "DataAccettazione", "DataPrenotazione", "Operatore", "TipoVeicolo",
    "DescrizioneVeicolo", "Fabbrica", "Tipo", "Targa", "Telaio", "CategoriaInternazionale",
    "AltezzaAnab", "NumeroFari", "TipoFaroUnicoSx", "TipoFaroDx"};

// Names the comparison can ask for through a path: nothing the path syntax reads itself.
bool PlainName(const wxString& name)
{
    if (name.empty() || name != wxString(name).Trim(true).Trim(false) || name == "." ||
        name == "..")
        return false;
    for (wxUniChar c : name)
        if (c == '/' || c == '\\' || c == '[' || c == ']' || c == '=' || c == '!' ||
            c.GetValue() < 0x20)
            return false;
    return true;
}

// The groups of the format and those the file names, each with every entry name seen.
// ambiguous: the names that stand on more than one line, one of them with the framework's
// mark "!" of an unchangeable entry; the framework then keeps two entries of that name and
// reads either, depending on the entries around them.
std::vector<acceptance::IniGroup> NamesIn(const wxString& text, std::set<wxString>& ambiguous)
{
    std::set<wxString> groups(kFormatGroups.begin(), kFormatGroups.end());
    std::set<wxString> keys(kFormatKeys.begin(), kFormatKeys.end());
    std::map<wxString, std::pair<int, bool>> lines;  // lower-case name: lines, one with "!"
    wxString line;
    for (wxString::const_iterator it = text.begin();; ++it) {
        if (it == text.end() || *it == '\n' || *it == '\r') {
            line.Trim(false);
            if (line.StartsWith("[")) {
                const wxString name = line.Mid(1).BeforeFirst(']');
                if (PlainName(name) && groups.size() < 24)
                    groups.insert(name);
            } else if (line.Find('=') != wxNOT_FOUND) {
                wxString name = line.BeforeFirst('=').Trim(true);
                const bool marked = name.StartsWith("!");
                if (marked)
                    name = name.Mid(1);
                auto& seen = lines[name.Lower()];
                ++seen.first;
                seen.second = seen.second || marked;
                if (PlainName(name) && keys.size() < 48)
                    keys.insert(name);
            }
            line.clear();
            if (it == text.end())
                break;
        } else {
            line += *it;
        }
    }
    for (const auto& name : lines)
        if (name.second.first > 1 && name.second.second)
            ambiguous.insert(name.first);
    std::vector<acceptance::IniGroup> wanted;
    for (const wxString& group : groups)
        wanted.push_back({group, std::vector<wxString>(keys.begin(), keys.end())});
    return wanted;
}

void CompareWithFramework(const std::string& bytes)
{
    const wxString text = wxString::FromAscii(bytes.data(), bytes.size());
    std::set<wxString> ambiguous;
    const std::vector<acceptance::IniGroup> wanted = NamesIn(text, ambiguous);
    const std::unique_ptr<wxFileConfig> ours = acceptance::OpenAcceptanceConfig(g_path, wanted);
    FUZZ_CHECK(ours, "a written file does not open");
    wxStringInputStream stream(text);
    wxFileConfig theirs(stream);
    for (const acceptance::IniGroup& group : wanted) {
        const wxString path = "/" + group.name;
        FUZZ_CHECK(ours->HasGroup(path) == theirs.HasGroup(path), fuzz::Show(path));
        for (const wxString& key : group.keys) {
            if (ambiguous.count(key.Lower())) {
                fuzz::CountFramework("an entry repeated with '!' reads as either value");
                continue;
            }
            const wxString entry = path + "/" + key;
            wxString ourValue, theirValue;
            const bool ourHas = ours->Read(entry, &ourValue);
            const bool theirHas = theirs.Read(entry, &theirValue);
            FUZZ_CHECK(ourHas == theirHas && ourValue == theirValue,
                       fuzz::Show(entry) + ": ours " + (ourHas ? "" : "(none) ") +
                           fuzz::Show(ourValue) + ", framework's " + (theirHas ? "" : "(none) ") +
                           fuzz::Show(theirValue));
        }
    }
}

bool PlainAscii(const std::string& bytes)
{
    for (unsigned char c : bytes)
        if (c == 0 || c >= 0x80)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Init("fuzz_acceptance");
    g_path = fuzz::ScratchFile("23ABCDEF.ACC");
    g_today = wxDateTime::Today().Format("%d%m%Y").ToStdString();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The seeds carry "@TODAY@" where the acceptance date stands, so that they pass the date
    // check on any day and reach the structure check.
    std::string bytes(reinterpret_cast<const char*>(data), size);
    for (size_t at = bytes.find("@TODAY@"); at != std::string::npos; at = bytes.find("@TODAY@"))
        bytes.replace(at, 7, g_today);
    fuzz::WriteFile(g_path, bytes);

    ACCManager manager(g_path);
    bool valid = false;
    if (manager.Load(g_path)) {
        wxString error;
        valid = manager.Validate(error);
        FUZZ_CHECK(valid == error.empty(), fuzz::Show(error));
        FUZZ_CHECK(manager.VehicleClass() >= 0 && manager.VehicleClass() <= 2,
                   std::to_string(manager.VehicleClass()));
    }

    for (bool second : {false, true}) {
        VehicleInfo vehicle;
        wxString operatorName;
        overhaul::ReadVehicleData(g_path, second, vehicle, operatorName);
        // What the measurement reads from a file the validator took holds no control character.
        if (valid) {
            for (const wxString* text : {&operatorName, &vehicle.Fabbrica, &vehicle.Tipo,
                                         &vehicle.Targa, &vehicle.Telaio,
                                         &vehicle.DataAccettazione})
                FUZZ_CHECK(!acceptance::HasControlCharacter(*text), fuzz::Show(*text));
        }
        // The operator's name goes into the results file.
        if (!second) {
            static const std::vector<std::string> starts = [] {
                wxTextFile format;
                overhaul::AppendFirstGenerationLines(format, DeviceInfo(), MeasureResults());
                return fuzz::LineStarts(format);
            }();
            MeasureResults results;
            results.Operatore = operatorName;
            wxTextFile lines;
            overhaul::AppendFirstGenerationLines(lines, DeviceInfo(), results);
            fuzz::CheckResultsFile(lines, starts);
        }
    }

    if (PlainAscii(bytes))
        CompareWithFramework(bytes);
    return 0;
}
