#include "app/acceptancelist.h"

#include <wx/fileconf.h>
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
    DuplicateCheck check;
    check.greyed.assign(rows.size(), false);
    bool plate = false, chassis = false;
    for (size_t i = 0; i < rows.size(); ++i) {
        for (size_t j = i + 1; j < rows.size(); ++j) {
            if (!rows[i].Targa.empty() && rows[i].Targa == rows[j].Targa) {
                check.greyed[i] = check.greyed[j] = true;
                plate = true;
            } else if (!rows[i].Telaio.empty() && rows[i].Telaio == rows[j].Telaio) {
                check.greyed[i] = check.greyed[j] = true;
                chassis = true;
            }
        }
    }
    check.reported = plate ? DuplicateKind::Plate
                           : chassis ? DuplicateKind::Chassis : DuplicateKind::None;
    return check;
}
