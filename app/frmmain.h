#pragma once
// The main window: the pending overhauls of the watched exchange folder, kept current by a
// directory watcher, and Execute.

#include <wx/arrstr.h>
#include <wx/filename.h>
#include <wx/fswatcher.h>
#include <wx/timer.h>

#include <memory>

#include "gui/frmMainGUI.h"
#include "gui/keyboard.h"
#include "platform/closewritewatch.h"
#include "platform/folderpoll.h"

class wxEndMeasureEvent;

class dlgSetupClass;
class wxTranslationHelper;

class frmMain : public frmMainGUI {
public:
    frmMain(wxWindow* parent, wxTranslationHelper* translationHelper, const wxString& iniPath);
    ~frmMain() override;

    // Rebuilds the list from DIR_FAR: every listing starts from scratch. Nothing once the window
    // has begun to close.
    void ListAcceptanceFiles();

    // The window goes once no listing is under way: the end of an overhaul or a close request
    // can come while a listing's box is up.
    bool Destroy() override;

    // Starts watching DIR_FAR once; later calls (every event loop that starts) do nothing.
    void CreateWatcherIfNecessary();
    // Creates the watcher; true when it was just created, false when one existed already.
    bool WatchFileSystem(bool create);

protected:
    void OnBtnExec(wxCommandEvent& event) override;
    void OnEndMeasure(wxEndMeasureEvent& event);
    void OnListItemDeselected(wxListEvent& event) override;
    void OnListItemSelected(wxListEvent& event) override;
    // Preferences shows the settings dialog held for the whole run; About a fresh about box.
    void OnToolButton(wxCommandEvent& event) override;
    void OnFileSystemEvent(wxFileSystemWatcherEvent& event);
    // A file of the folder closed after writing: its content may have changed.
    void OnFileWritten(const wxString& name);
    // On a network share: compares the folder's listing and re-lists when it changed.
    void OnListingPoll(wxTimerEvent& event);
    // What a change in the watched folder leads to, whoever saw it: a listing after a pause.
    // Changes seen while that listing waits or runs are served by one listing after them.
    void RelistWatchedFolder();
    void OnListingPause(wxTimerEvent& event);

    wxTranslationHelper* m_translationHelper;
    wxString m_iniPath;
    dlgSetupClass* m_setup = nullptr;
    wxFileSystemWatcher* m_watcher = nullptr;
    std::unique_ptr<platform::CloseWriteWatch> m_writeWatch;
    // Only while DIR_FAR lies on a file system whose other writers inotify cannot see.
    std::unique_ptr<platform::FolderPoll> m_folderPoll;
    wxTimer m_listingPoll;
    int m_listingPollInterval = 2000;  // ms
    wxTimer m_listingPause;
    bool m_listingDue = false;  // a change waits for its listing
    bool m_relisting = false;   // the listing for changes runs (its box may be up)
    int m_listingsMade = 0;     // since the window was made
    wxFileName m_accFile;
    wxArrayString m_accFiles;

private:
    // For the whole run: a window that cannot take input (disabled by another, or a box under a
    // box) passes the keyboard on to the one in use.
    gui::KeyboardToWorkingWindow m_keyboard;
    bool m_closing = false;
    int m_listings = 0;  // listings under way: more than one when a box's loop re-lists
};
