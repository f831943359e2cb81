#pragma once
// A main window on a temporary exchange folder, with the controls the tests look at.

#include <memory>
#include <string>
#include <wx/app.h>
#include <wx/listctrl.h>
#include <wx/settings.h>

#include "app/frmmain.h"
#include "support/pump.h"
#include "support/test_support.h"

namespace app_testing {

class TestMain : public frmMain {
public:
    using frmMain::frmMain;

    wxListCtrl* List() const { return m_listOverhauls; }
    wxButton* Exec() const { return m_btnExec; }
    const wxArrayString& Files() const { return m_accFiles; }
    wxFileSystemWatcher* Watcher() const { return m_watcher; }
    int ExecClicks() const { return m_execClicks; }
    dlgSetupClass* Setup() const { return m_setup; }
    // The listing of a folder on a share is compared more often in tests than in the program.
    void SetListingPollInterval(int ms) { m_listingPollInterval = ms; }
    bool ComparesListing() const { return m_folderPoll != nullptr; }
    // Listings made since the window was made.
    int Listings() const { return m_listingsMade; }
    // A change of the watched folder waits for its listing, or that listing runs.
    bool ListingPending() const { return m_listingDue || m_relisting; }
    // One comparison now, as the timer makes it.
    void PollListing()
    {
        wxTimerEvent tick(m_listingPoll);
        OnListingPoll(tick);
    }

    wxString Cell(long row, int column) const { return m_listOverhauls->GetItemText(row, column); }
    bool Greyed(long row) const
    {
        return m_listOverhauls->GetItemTextColour(row) ==
               wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
    }
    // As a click on a row does: the selection changes and the list reports it.
    void Select(long row)
    {
        m_listOverhauls->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                      wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    }
    void Deselect(long row) { m_listOverhauls->SetItemState(row, 0, wxLIST_STATE_SELECTED); }

protected:
    void OnBtnExec(wxCommandEvent&) override { ++m_execClicks; }

private:
    int m_execClicks = 0;
};

// A main window whose Execute runs the real overhaul road.
class DispatchMain : public frmMain {
public:
    using frmMain::frmMain;
    ~DispatchMain() override
    {
        if (m_destroyed)
            *m_destroyed = true;
    }

    wxListCtrl* List() const { return m_listOverhauls; }
    wxButton* Exec() const { return m_btnExec; }
    const wxArrayString& Files() const { return m_accFiles; }
    const wxFileName& AccFile() const { return m_accFile; }
    dlgSetupClass* Setup() const { return m_setup; }
    void SetAccFile(const wxString& path) { m_accFile = wxFileName(path); }
    // A change of the watched folder waits for its listing, or that listing runs.
    bool ListingPending() const { return m_listingDue || m_relisting; }
    void Select(long row)
    {
        m_listOverhauls->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                      wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    }
    // As a click on Execute does.
    void ClickExec()
    {
        wxCommandEvent click(wxEVT_BUTTON, m_btnExec->GetId());
        click.SetEventObject(m_btnExec);
        m_btnExec->GetEventHandler()->ProcessEvent(click);
    }
    // Set when the window is deleted.
    void WatchDestruction(bool* flag) { m_destroyed = flag; }

private:
    bool* m_destroyed = nullptr;
};

// The settings file and exchange folder of one test.
class Station {
public:
    Station() : m_far(m_dir.File("DIR_FAR")) { wxMkdir(m_far); }

    const wxString& Far() const { return m_far; }
    wxString Ini() const { return m_dir.File("TAVO_ZEL9.ini"); }
    wxString FarFile(const wxString& name) const { return m_far + "/" + name; }
    const testing_support::TempDir& Dir() const { return m_dir; }

    void WriteIni(const wxString& dirFar, const std::string& more = std::string()) const
    {
        testing_support::WriteBytes(Ini(), "[Paths]\nDIR_FAR=" + dirFar.ToStdString() + "\n" +
                                               more);
    }
    std::unique_ptr<TestMain> Open() const
    {
        return std::make_unique<TestMain>(nullptr, nullptr, Ini());
    }

    // The main window with the real Execute; owned by the caller until it destroys itself.
    DispatchMain* OpenDispatch() const { return new DispatchMain(nullptr, nullptr, Ini()); }

private:
    testing_support::TempDir m_dir;
    wxString m_far;
};

using testing_support::DeletePendingWindows;
using testing_support::PumpFor;
using testing_support::PumpUntil;

}  // namespace app_testing
