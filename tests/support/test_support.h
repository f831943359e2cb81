#pragma once
// Shared helpers for tests: temporary folders, fixture paths, file writing.

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <wx/arrstr.h>
#include <wx/string.h>

// A case that cannot set itself up here (no display, no window manager, a tool missing). Under
// the suite (CTest) that is a failure, so a run never passes green without having tested; run by
// hand, one test binary at a time, it is a skip that says so.
#define TAVO_CANNOT_RUN(why)                                                                      \
    do {                                                                                          \
        if (testing_support::UnderSuite())                                                        \
            GTEST_FAIL() << "cannot run: " << why;                                                \
        else                                                                                      \
            GTEST_SKIP() << "skipped, " << why << " (run by hand; under ./test.sh this fails)";   \
    } while (0)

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

// The names of the files in a folder (hidden ones too, no subfolders), sorted.
wxArrayString FilesIn(const wxString& folder);

// Output of a shell command, without the final line end.
std::string Shell(const std::string& command);

// Writes the bytes as they are (no conversion, no line-end change).
bool WriteBytes(const wxString& path, const std::string& bytes);
std::string ReadBytes(const wxString& path);

// True when the case runs under the suite: CTest sets TAVO_TEST_SUITE for every case.
bool UnderSuite();

// Polls done() every few milliseconds until it holds or `ms` have passed; true when it held.
// For conditions another thread or process brings about (a window test pumps instead).
bool WaitUntil(const std::function<bool()>& done, int ms = 5000);

}  // namespace testing_support
