/*
 * Keeps one process-wide state for a fuzz target and turns broken properties into aborts. Init
 * must run first: it starts wx and creates the scratch folder that ScratchFile reads without a
 * null check. While inputs run, the assertion handler and CountFramework add to two maps under one
 * lock, and Summary prints them at a normal exit. Fail aborts, which skips exit handlers, so after
 * a finding there is no summary and the scratch folder is not reset.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <wx/debug.h>
#include <wx/init.h>
#include <wx/log.h>

#include "support/test_support.h"

namespace fuzz {

namespace {

struct State {
    std::string target;
    std::mutex lock;
    std::map<std::string, unsigned long> frameworkAsserts;  // "file:line: cond" -> times
    std::map<std::string, unsigned long> framework;
    std::unique_ptr<wxInitializer> wx;
    std::unique_ptr<testing_support::TempDir> scratch;
};

State& Global()
{
    static State* state = new State;  // never destroyed: used by the exit summary
    return *state;
}

bool IsOurSource(const wxString& file)
{
    // A prefix test on the path the assertion reports: one that does not begin with the source
    // folder counts as the framework's.
    return file.StartsWith(TAVO_SOURCE_DIR);
}

void OnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
              const wxString& msg)
{
    if (IsOurSource(file))
        Fail("assertion in our code",
             (file + ":" + wxString::Format("%d", line) + " " + func + ": " + cond + " " + msg)
                 .ToStdString());
    State& s = Global();
    std::lock_guard<std::mutex> guard(s.lock);
    const wxString shortFile = file.AfterLast('/');
    ++s.frameworkAsserts[(shortFile + ":" + wxString::Format("%d", line) + ": " + cond)
                             .ToStdString()];
}

void Summary()
{
    State& s = Global();
    std::lock_guard<std::mutex> guard(s.lock);
    unsigned long total = 0;
    for (const auto& entry : s.frameworkAsserts)
        total += entry.second;
    std::fprintf(stderr, "[%s] framework assertions (wx, not findings): %lu\n", s.target.c_str(),
                 total);
    for (const auto& entry : s.frameworkAsserts)
        std::fprintf(stderr, "[%s]   %lu x %s\n", s.target.c_str(), entry.second,
                     entry.first.c_str());
    for (const auto& entry : s.framework)
        std::fprintf(stderr, "[%s] framework rule (wx, not findings), inputs: %lu x %s\n",
                     s.target.c_str(), entry.second, entry.first.c_str());
    // The state is never destroyed, so the folder's owner has to be released here.
    s.scratch.reset();
}

}  // namespace

void Init(const char* target)
{
    State& s = Global();
    // Set before anything can fail, because Fail prints it.
    s.target = target;
    s.wx = std::make_unique<wxInitializer>();
    if (!s.wx->IsOk())
        Fail("the wx library does not initialise");
    wxLog::EnableLogging(false);
    wxSetAssertHandler(OnAssert);
    s.scratch = std::make_unique<testing_support::TempDir>();
    if (s.scratch->Path().empty())
        Fail("no scratch folder");
    std::atexit(Summary);
}

void CountFramework(const char* what)
{
    State& s = Global();
    std::lock_guard<std::mutex> guard(s.lock);
    ++s.framework[what];
}

wxString ScratchFile(const wxString& name)
{
    return Global().scratch->File(name);
}

void WriteFile(const wxString& path, const uint8_t* data, size_t size)
{
    // The explicit length keeps zero bytes in the input. A failed write must stop the run, or the
    // target would read an earlier input's file.
    if (!testing_support::WriteBytes(path,
                                     std::string(reinterpret_cast<const char*>(data), size)))
        Fail("cannot write a scratch file", path.ToStdString());
}

std::string ReadFile(const wxString& path)
{
    return testing_support::ReadBytes(path);
}

void Fail(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "\n=== FUZZ FINDING in %s: %s\n%s\n", Global().target.c_str(), what,
                 detail.c_str());
    std::fflush(stderr);
    std::abort();
}

std::string Show(const wxString& text)
{
    std::string out;
    for (wxUniChar c : text) {
        const unsigned long v = c.GetValue();
        // The backslash is escaped too, as \x{5C}, so text that already holds "\x" cannot pass for
        // an escape. The braces mark where a code of varying length ends: U+00E9 gives \x{E9}.
        if (v >= 0x20 && v < 0x7F && v != '\\')
            out += static_cast<char>(v);
        else
            out += wxString::Format("\\x{%lX}", v).ToStdString();
    }
    return out;
}

std::string Show(const std::string& bytes)
{
    std::string out;
    // Unsigned, so that a byte such as 0xE9 stays 233 rather than turning negative; two fixed
    // digits need no braces, and a newline gives \x0A.
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '\\')
            out += static_cast<char>(c);
        else
            out += wxString::Format("\\x%02X", c).ToStdString();
    }
    return out;
}

}  // namespace fuzz
