#pragma once
// Shared helpers for tests: temporary folders, fixture paths, file writing.

#include <string>
#include <wx/string.h>

namespace testing_support {

// The committed fixtures folder (tests/fixtures).
wxString FixturePath(const wxString& relative);

// A fresh empty folder that is removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const wxString& Path() const { return m_path; }
    // Full path of a name inside the folder.
    wxString File(const wxString& name) const;

private:
    wxString m_path;
};

// Writes the bytes as they are (no conversion, no line-end change).
bool WriteBytes(const wxString& path, const std::string& bytes);
std::string ReadBytes(const wxString& path);

// Output of a shell command, without the final line end.
std::string Shell(const std::string& command);

}  // namespace testing_support
