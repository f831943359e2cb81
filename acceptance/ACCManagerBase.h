#pragma once
// What the main window needs of an acceptance-file manager: load a file, validate it, and the
// two results it reads directly.

#include <wx/string.h>

class ACCManagerBase {
public:
    virtual ~ACCManagerBase() = default;
    virtual bool Load(const wxString& fileName) = 0;
    // On failure copies the error text into `error`; on success leaves it untouched.
    virtual bool Validate(wxString& error) = 0;

    bool m_loaded = false;  // the file given at construction was read
    wxString m_lastError;   // translated text of the last failure
};
