/*
 * Blocking helpers over the shell, the file system and the clock. Failure comes back as a value:
 * Shell and ReadBytes give an empty string when nothing could be started or opened, which looks
 * the same as empty output.
 */
#include "support/test_support.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>

namespace testing_support {

wxString FixturePath(const wxString& relative)
{
    return wxString::FromUTF8(TAVO_FIXTURES_DIR) + "/" + relative;
}

std::string Shell(const std::string& command)
{
    // Only standard output is collected and the exit status is dropped. Lines over 255 characters
    // arrive in pieces and are joined again.
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    // Strips every trailing line end, so callers can compare the text directly: "2\n" becomes "2".
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

TempDir::TempDir()
{
    // mkdtemp overwrites the X's in place, so it needs a writable string.
    std::string pattern = (wxFileName::GetTempDir() + "/tavo-test-XXXXXX").ToStdString();
    if (char* made = mkdtemp(pattern.data()))
        m_path = wxString::FromUTF8(made);
}

TempDir::~TempDir()
{
    // The path stays empty when no folder was made.
    if (!m_path.empty())
        wxFileName::Rmdir(m_path, wxPATH_RMDIR_RECURSIVE);
}

wxString TempDir::File(const wxString& name) const
{
    return m_path + "/" + name;
}

wxArrayString FilesIn(const wxString& folder)
{
    wxArrayString names;
    // Without wxDIR_DIRS the search stays out of subfolders.
    wxDir::GetAllFiles(folder, &names, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
    for (wxString& name : names)
        name = wxFileName(name).GetFullName();
    // Directory order is unspecified; sorting makes lists comparable.
    names.Sort();
    return names;
}

bool WriteBytes(const wxString& path, const std::string& bytes)
{
    std::ofstream out(path.fn_str(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::string ReadBytes(const wxString& path)
{
    std::ifstream in(path.fn_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool UnderSuite()
{
    const char* suite = getenv("TAVO_TEST_SUITE");
    // Unset, empty and "0" all count as run by hand.
    return suite && *suite && std::string(suite) != "0";
}

bool WaitUntil(const std::function<bool()>& done, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // The condition is tested before the deadline, so even 0 ms gives it one try.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace testing_support
