#include "app/acceptancelist.h"

#include <unordered_map>
#include <wx/fileconf.h>
#include <wx/hashmap.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "acceptance/AcceptanceText.h"
#include "platform/casefiles.h"

wxDirTraverseResult wxDirTraverserACC::OnFile(const wxString& filename)
{
    const wxString base = wxFileName(filename).GetFullName().BeforeFirst('.');
    if (base.length() == 8)
        m_files.Add(filename);
    return wxDIR_CONTINUE;
}

wxString AcceptancePattern(int year)
{
    return wxString::Format("%u*.ACC", static_cast<unsigned>(year % 100));
}

bool FindAcceptanceFiles(const wxString& dir, int year, wxArrayString& files)
{
    if (!wxDir::Exists(dir))
        return false;
    wxDirTraverserACC traverser(files);
    platform::TraverseFilesCaseBlind(dir, AcceptancePattern(year), traverser);
    return true;
}

AcceptanceRow ReadAcceptanceRow(const wxString& path)
{
    AcceptanceRow row;
    wxLogNull quiet;  // a file removed or locked meanwhile just gives an empty row
    // The same INI reading as the acceptance check, so the list and the check agree on every
    // encoding; it reads only plain files (a pipe named like an acceptance file would block the
    // window) and stays fast on huge or hostile files.
    const std::unique_ptr<wxFileConfig> ini = acceptance::OpenAcceptanceConfig(
        path, {{wxS("DatiLibrettoVeicolo"), {wxS("Fabbrica"), wxS("Targa"), wxS("Telaio")}}});
    if (!ini)
        return row;
    row.Fabbrica = ini->Read("/DatiLibrettoVeicolo/Fabbrica", wxString()).Trim(true).Trim(false);
    row.Targa = ini->Read("/DatiLibrettoVeicolo/Targa", wxString()).Trim(true).Trim(false);
    row.Telaio = ini->Read("/DatiLibrettoVeicolo/Telaio", wxString()).Trim(true).Trim(false);
    return row;
}

DuplicateCheck FindDuplicates(const std::vector<AcceptanceRow>& rows)
{
    // The pairwise rule, by grouping: comparing every pair costs a million comparisons for a
    // thousand pending files, at every re-scan.
    DuplicateCheck check;
    check.greyed.assign(rows.size(), false);
    std::unordered_map<wxString, std::vector<size_t>, wxStringHash> byPlate, byChassis;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].Targa.empty())
            byPlate[rows[i].Targa].push_back(i);
        if (!rows[i].Telaio.empty())
            byChassis[rows[i].Telaio].push_back(i);
    }
    bool plate = false, chassis = false;
    for (const auto& group : byPlate) {
        if (group.second.size() < 2)
            continue;
        plate = true;
        for (size_t i : group.second)
            check.greyed[i] = true;
    }
    // Within a chassis group, a pair counts unless it already is a plate pair: a row qualifies
    // when another row of the group has another plate, or when its own plate is empty.
    for (const auto& group : byChassis) {
        if (group.second.size() < 2)
            continue;
        std::unordered_map<wxString, size_t, wxStringHash> platesInGroup;
        for (size_t i : group.second)
            ++platesInGroup[rows[i].Targa];
        for (size_t i : group.second) {
            if (rows[i].Targa.empty() || platesInGroup[rows[i].Targa] < group.second.size()) {
                check.greyed[i] = true;
                chassis = true;
            }
        }
    }
    check.reported = plate ? DuplicateKind::Plate
                           : chassis ? DuplicateKind::Chassis : DuplicateKind::None;
    return check;
}
