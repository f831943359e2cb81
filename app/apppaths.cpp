#include "app/apppaths.h"

#include <wx/filename.h>

wxString AbsoluteExecutablePath(const wxString& argv0, const wxString& cwd,
                                const wxString& runningExe)
{
    wxFileName exe(argv0.Find(wxFILE_SEP_PATH) == wxNOT_FOUND ? runningExe : argv0);
    exe.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE, cwd);
    return exe.GetFullPath();
}

wxString CatalogFolderOf(const wxString& exePath)
{
    return wxFileName(exePath).GetPath(wxPATH_GET_VOLUME) + wxFILE_SEP_PATH + "locales";
}

wxString SettingsFileOf(const wxString& exePath, const wxString& appName)
{
    return wxFileName(exePath).GetPath(wxPATH_GET_VOLUME) + wxFILE_SEP_PATH + appName + ".ini";
}
