#include "app/acceptancelist.h"

#include <wx/convauto.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/wfstream.h>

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
    // Only plain files are read: opening a pipe that carries an acceptance file's name would
    // block the window until something writes into it.
    if (!wxFileName::FileExists(path))
        return row;
    wxFileInputStream stream(path);
    if (!stream.IsOk())
        return row;
    wxFileConfig ini(stream, wxConvAuto());
    row.Fabbrica = ini.Read("/DatiLibrettoVeicolo/Fabbrica", wxString()).Trim(true).Trim(false);
    row.Targa = ini.Read("/DatiLibrettoVeicolo/Targa", wxString()).Trim(true).Trim(false);
    row.Telaio = ini.Read("/DatiLibrettoVeicolo/Telaio", wxString()).Trim(true).Trim(false);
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
