#include "app/frmmain.h"

#include <unordered_set>
#include <vector>
#include <wx/cmndata.h>
#include <wx/datetime.h>
#include <wx/fswatcher.h>
#include <wx/hashmap.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include "acceptance/ACCManager.h"
#include "app/acceptancelist.h"
#include "app/dlgabout.h"
#include "app/dlgsetup.h"
#include "gui/messagebox.h"
#include "measurement/endmeasureevent.h"
#include "measurement/frmmeasurement.h"
#include "report/printdata.h"

#define wxLOG_COMPONENT "TAVO_ZEL9/MAIN"

namespace {

using PathSet = std::unordered_set<wxString, wxStringHash, wxStringEqual>;

// The writer of a file that changed gets this moment before the folder is read.
const int kListingPauseMs = 100;

wxColour GreyText()
{
    return wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
}

}  // namespace

frmMain::frmMain(wxWindow* parent, wxTranslationHelper* translationHelper,
                 const wxString& iniPath)
    : frmMainGUI(parent, wxID_ANY, _("TAVO_ZEL9"), wxDefaultPosition, wxSize(720, 500),
                 wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL),
      m_translationHelper(translationHelper),
      m_iniPath(iniPath)
{
    // The operator sees the program's own boxes only, never log records or their pop-ups.
    wxLog::SetLogLevel(wxLOG_FatalError);
    wxLog::SetTimestamp(wxString());

    SetTitle(GetTitle() + " Rinda");
    wxImage::AddHandler(new wxPNGHandler);

    m_setup = new dlgSetupClass(this, m_translationHelper, m_iniPath);

    m_listOverhauls->InsertColumn(0, _("Manufacturer"), wxLIST_FORMAT_LEFT, 220);
    m_listOverhauls->InsertColumn(1, _("Plate number"), wxLIST_FORMAT_LEFT, 120);
    m_listOverhauls->InsertColumn(2, _("Chassis number"), wxLIST_FORMAT_LEFT, 350);

    g_printData = new wxPrintData;
    g_printData->SetPaperId(wxPAPER_A4);

    Show();
    ListAcceptanceFiles();
    Bind(wxEVT_END_MEASURE, &frmMain::OnEndMeasure, this);

    if (m_setup->AutoStartOnSingleRev && m_accFiles.size() == 1) {
        // Processed once the main loop runs, as if the operator had pressed Execute.
        wxCommandEvent click(wxEVT_BUTTON, m_btnExec->GetId());
        click.SetEventObject(m_btnExec);
        m_btnExec->GetEventHandler()->AddPendingEvent(click);
    }
}

frmMain::~frmMain()
{
    delete m_setup;
    m_setup = nullptr;
    if (m_watcher) {
        Unbind(wxEVT_FSWATCHER, &frmMain::OnFileSystemEvent, this);
        delete m_watcher;
        m_watcher = nullptr;
        m_writeWatch.reset();
        m_listingPause.Stop();
    }
    delete g_printData;
    g_printData = nullptr;
}

bool frmMain::Destroy()
{
    // A listing's box runs a loop of its own inside the watcher's delivery of an event; the end
    // of an overhaul can arrive in that loop. Deleting the window (and its watcher) under the box
    // would leave both the listing and the watcher's delivery running on freed objects, so the
    // window goes once the last listing is over.
    m_closing = true;
    if (m_listings > 0)
        return true;
    return frmMainGUI::Destroy();
}

void frmMain::ListAcceptanceFiles()
{
    if (m_closing)
        return;
    ++m_listings;
    ++m_listingsMade;
    // Row k shows file k of the last listing.
    wxArrayString shown = m_accFiles;
    if (static_cast<size_t>(m_listOverhauls->GetItemCount()) != shown.size())
        shown.Clear();  // then no row is taken as any file's: all are rewritten
    m_accFiles.Clear();
    const wxString dir = m_setup->DIR_FAR;
    const bool found = FindAcceptanceFiles(dir, wxDateTime::Now().GetYear(), m_accFiles);
    std::vector<AcceptanceRow> rows;
    rows.reserve(m_accFiles.size());
    for (const wxString& path : m_accFiles)
        rows.push_back(ReadAcceptanceRow(path));
    const DuplicateCheck check = FindDuplicates(rows);

    // Row i shows file i. The rows are rewritten in place, each cell only when its text changes:
    // the list control measures every text it is given, which costs more than reading the files.
    // The row of a file that left goes and a file that arrived gets a new row, so the rows after
    // it keep theirs instead of all moving on by one. What a fresh list would show is kept: no
    // selection, grey only for duplicates.
    const PathSet listed(m_accFiles.begin(), m_accFiles.end());
    const PathSet before(shown.begin(), shown.end());
    size_t next = 0;  // the rows from i on show shown[next] onwards
    m_listOverhauls->Freeze();
    for (long i = -1;
         (i = m_listOverhauls->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) >= 0;)
        m_listOverhauls->SetItemState(i, 0, wxLIST_STATE_SELECTED);
    for (size_t i = 0; i < rows.size(); ++i) {
        const long row = static_cast<long>(i);
        const wxString* cells[] = {&rows[i].Fabbrica, &rows[i].Targa, &rows[i].Telaio};
        for (; next < shown.size() && listed.count(shown[next]) == 0; ++next)
            m_listOverhauls->DeleteItem(row);
        const bool arrived = next == shown.size() ||
                             (shown[next] != m_accFiles[i] && before.count(m_accFiles[i]) == 0);
        if (!arrived)
            ++next;
        // The list control cannot take a text colour back (setting no colour keeps the old one),
        // so a grey row that is no longer a duplicate is replaced by a fresh one.
        const bool keepsGrey =
            !arrived && !check.greyed[i] && m_listOverhauls->GetItemTextColour(row).IsOk();
        if (keepsGrey)
            m_listOverhauls->DeleteItem(row);
        if (keepsGrey || arrived)
            m_listOverhauls->InsertItem(row, *cells[0]);
        for (int column = 0; column < 3; ++column)
            if (m_listOverhauls->GetItemText(row, column) != *cells[column])
                m_listOverhauls->SetItem(row, column, *cells[column]);
        if (check.greyed[i] && m_listOverhauls->GetItemTextColour(row) != GreyText())
            m_listOverhauls->SetItemTextColour(row, GreyText());
    }
    while (static_cast<size_t>(m_listOverhauls->GetItemCount()) > rows.size())
        m_listOverhauls->DeleteItem(m_listOverhauls->GetItemCount() - 1);
    m_listOverhauls->Thaw();

    if (!found) {
        gui::MessageBox(
            wxString::Format(
                _("Directory \"%s\" does not exist!\nCorrect \"DIR_FAR\" value in 'ini' file."),
                dir),
            _("Configuration error"), wxOK | wxICON_ERROR);
    }

    m_btnExec->Disable();

    if (check.reported == DuplicateKind::Plate)
        gui::MessageBox(_("There are one or more duplicate plate numbers!"),
                        _("Error listing acceptance files"), wxOK | wxICON_ERROR);
    else if (check.reported == DuplicateKind::Chassis)
        gui::MessageBox(_("There are one or more duplicate chassis numbers!"),
                        _("Error listing acceptance files"), wxOK | wxICON_ERROR);

    --m_listings;
    if (m_closing && m_listings == 0)
        Destroy();
}

void frmMain::OnListItemDeselected(wxListEvent&)
{
    m_btnExec->Disable();
}

void frmMain::OnListItemSelected(wxListEvent&)
{
    const long row = m_listOverhauls->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row < 0)
        return;
    m_btnExec->Enable(m_listOverhauls->GetItemTextColour(row) != GreyText());
}

void frmMain::OnBtnExec(wxCommandEvent&)
{
    // A change of the folder still waiting for its listing is listed first: it may grey the
    // chosen row. The listing ends the selection, and the operator chooses again.
    if (m_listingDue && !m_relisting) {
        m_listingPause.Stop();
        wxTimerEvent now(m_listingPause);
        OnListingPause(now);
    }
    // With one pending overhaul that one is meant, whatever the selection.
    const long row = m_accFiles.size() == 1
                         ? 0
                         : m_listOverhauls->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row < 0 || size_t(row) >= m_accFiles.size()) {
        wxLogMessage("Nessuna revisione selezionata");
        return;
    }
    m_accFile = wxFileName(m_accFiles[row]);

    {
        ACCManager manager(m_accFile.GetFullPath());
        if (!manager.m_loaded) {
            gui::MessageBox(manager.m_lastError, _("Overhaul error"), wxOK | wxICON_ERROR);
            return;
        }
        wxString error;
        if (!manager.Validate(error)) {
            gui::MessageBox(
                wxString::Format(_("Error validating the acceptance file, unable to perform this "
                                   "overhaul.\nBelow is a more detailed description of the "
                                   "encountered error:\n\n%s"),
                                 error),
                _("Acceptance file not valid"), wxOK | wxICON_ERROR);
            return;
        }
    }

    frmMeasurement* measurement = new frmMeasurement(this, m_accFile, m_setup->COMPort, 1);
    if (measurement->Init() != 0) {
        m_accFile.Clear();
        measurement->Destroy();
        gui::MessageBox(_("Cannot execute the overhaul!\nThere was an error while communicating "
                          "with the headlight tester."),
                        _("Overhaul error"), wxOK | wxICON_ERROR);
        return;
    }

    const int started = measurement->StartOverhaul();
    wxString refusal;
    switch (started) {
    case 0:
        measurement->Show();
        measurement->StartPolling();
        return;
    case 1:
        refusal = _("Cannot execute the overhaul!\nThe headlight tester is busy. Perhaps there is "
                    "a overhaul already going on.");
        break;
    case 3:
        refusal = _("Cannot execute the overhaul!\nThe headlight tester reported that an "
                    "overhaul is already underway.");
        break;
    case 7:
        refusal = _("Cannot execute the overhaul!\nThe headlight tester reported bad data in "
                    "overhaul request.");
        break;
    default:
        // Another refusal of the tester, or a start that failed on the line: without an
        // accepted start there is nothing to poll for.
        refusal = measurement->StartFailureText(started);
        break;
    }
    m_accFile.Clear();
    measurement->Destroy();
    gui::MessageBox(refusal, _("Overhaul error"), wxOK | wxICON_ERROR);
}

void frmMain::OnEndMeasure(wxEndMeasureEvent& event)
{
    const int outcome = event.GetOutcome();
    wxLogMessage("Revisione terminata con esito %d", outcome);
    if (outcome == END_MEASURE_WRITTEN) {
        if (!wxRemoveFile(m_accFile.GetFullPath()))
            gui::MessageBox(_("Can't delete acceptance file from disc!"), _("Overhaul warning"),
                            wxOK | wxICON_EXCLAMATION);
        if (m_setup->AutoCloseOnEnd) {
            m_accFile.Clear();
            Destroy();
            return;
        }
        gui::MessageBox(_("Overhaul successfully completed. Data has been written to the disc!"),
                        _("Overhaul completed"), wxOK | wxICON_INFORMATION);
    } else if (outcome == END_MEASURE_NOT_CONFIRMED) {
        gui::MessageBox(_("Overhaul aborted by user!"), _("Overhaul aborted"),
                        wxOK | wxICON_EXCLAMATION);
    }
    m_accFile.Clear();
}

void frmMain::OnToolButton(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case ID_PREFERENCES: {
        wxLogMessage("Setup Tool clicked!");
        // Settings saved there are read where they are used next (COMPort at Execute, ...).
        const int result = m_setup->ShowModal();
        wxLogMessage("Setup dialog returned %d", result);
        break;
    }
    case ID_ABOUT: {
        wxLogMessage("Info Tool clicked!");
        dlgAbout about(this);
        about.ShowModal();
        break;
    }
    default:
        break;
    }
}

#undef wxLOG_COMPONENT
#define wxLOG_COMPONENT "TAVO_ZEL9/WATCHFS"

void frmMain::CreateWatcherIfNecessary()
{
    if (m_watcher)
        return;
    if (WatchFileSystem(true))
        Bind(wxEVT_FSWATCHER, &frmMain::OnFileSystemEvent, this);
}

bool frmMain::WatchFileSystem(bool create)
{
    if (!create || m_watcher)
        return false;
    m_watcher = new wxFileSystemWatcher;
    m_watcher->SetOwner(this);
    const wxFileName path = wxFileName::DirName(m_setup->DIR_FAR);
    m_listingPause.SetOwner(this);
    Bind(wxEVT_TIMER, &frmMain::OnListingPause, this, m_listingPause.GetId());
    // A folder that cannot be watched is not retried: the list then changes at the next start.
    // Moves count too: the station software may write a file elsewhere and move it in (reported
    // as a creation), or move one out (a deletion); a rename inside the folder re-scans as well.
    if (m_watcher->Add(path, wxFSW_EVENT_CREATE | wxFSW_EVENT_DELETE | wxFSW_EVENT_RENAME))
        wxLogMessage("Cartella sorvegliata: %s", path.GetFullPath());
    else
        wxLogError(_("Error adding '%s' to watched paths"), path.GetFullPath());
    // A file rewritten in place, or written in parts, raises none of those events; its writer
    // closing it does.
    m_writeWatch = std::make_unique<platform::CloseWriteWatch>(
        path.GetFullPath(), [this](const wxString& name) { OnFileWritten(name); });
    // On a share, files that other machines write raise no event here: the listing is compared
    // instead.
    if (platform::IsRemoteFileSystem(path.GetFullPath())) {
        m_folderPoll = std::make_unique<platform::FolderPoll>(path.GetFullPath());
        m_listingPoll.SetOwner(this);
        Bind(wxEVT_TIMER, &frmMain::OnListingPoll, this, m_listingPoll.GetId());
        m_listingPoll.Start(m_listingPollInterval);
        wxLogMessage("Cartella su file system di rete, confronto ogni %d ms",
                     m_listingPollInterval);
    }
    return true;
}

void frmMain::OnFileSystemEvent(wxFileSystemWatcherEvent& event)
{
    wxLogMessage("%s", event.ToString());
    RelistWatchedFolder();
}

void frmMain::OnFileWritten(const wxString& name)
{
    wxLogMessage("Scritto: %s", name);
    RelistWatchedFolder();
}

void frmMain::OnListingPoll(wxTimerEvent&)
{
    if (m_folderPoll->Changed())
        RelistWatchedFolder();
}

void frmMain::RelistWatchedFolder()
{
    // A burst of files is one change: whatever arrives while the listing waits is in it, and
    // whatever arrives while it runs (a duplicate box runs a loop of its own) gets one listing
    // after it. One listing for each event would show a box for each file of the burst.
    if (m_closing || m_listingDue)
        return;
    m_listingDue = true;
    if (!m_relisting)
        m_listingPause.StartOnce(kListingPauseMs);
}

void frmMain::OnListingPause(wxTimerEvent&)
{
    m_listingDue = false;
    m_relisting = true;
    // The listing now read is the one the next comparison starts from, so one change does not
    // re-list twice (an event, then the comparison).
    if (m_folderPoll)
        m_folderPoll->Reset();
    ListAcceptanceFiles();
    m_relisting = false;
    if (m_listingDue && !m_closing)
        m_listingPause.StartOnce(kListingPauseMs);
}
