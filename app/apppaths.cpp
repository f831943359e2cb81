/*
 * Derives both paths from the executable's path as text, without checking that the folder or file
 * exists.
 */
#include "app/apppaths.h"

#include <wx/filename.h>

wxString CatalogFolderOf(const wxString& exePath)
{
    return wxFileName(exePath).GetPath(wxPATH_GET_VOLUME) + wxFILE_SEP_PATH + "locales";
}

wxString SettingsFileOf(const wxString& exePath, const wxString& appName)
{
    return wxFileName(exePath).GetPath(wxPATH_GET_VOLUME) + wxFILE_SEP_PATH + appName + ".ini";
}
