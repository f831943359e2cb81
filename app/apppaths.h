#pragma once
// Where the program finds its settings file and catalogs: beside the executable, wherever it
// was started from.

#include <wx/string.h>

// The executable's absolute path with "." and ".." resolved. argv0 is taken relative to cwd when
// it is relative; a bare name (found through PATH, so no folder of its own) falls back to
// runningExe, the path the system reports for the running process.
wxString AbsoluteExecutablePath(const wxString& argv0, const wxString& cwd,
                                const wxString& runningExe);

// <executable folder>/locales
wxString CatalogFolderOf(const wxString& exePath);

// <executable folder>/<appName>.ini
wxString SettingsFileOf(const wxString& exePath, const wxString& appName);
