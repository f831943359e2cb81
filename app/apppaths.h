#pragma once
// Where the program finds its settings file and catalogs: beside the executable
// (platform::ExecutablePath), wherever it was started from.

#include <wx/string.h>

// <executable folder>/locales
wxString CatalogFolderOf(const wxString& exePath);

// <executable folder>/<appName>.ini
wxString SettingsFileOf(const wxString& exePath, const wxString& appName);
