#pragma once
// What every fuzz target shares: the wx base library brought up once, logging silenced, the
// framework's own assertions counted apart from findings, a scratch folder for files, and the
// checks that turn a wrong result into a crash libFuzzer saves.

#include <cstddef>
#include <cstdint>
#include <string>
#include <wx/string.h>

namespace fuzz {

// Call from LLVMFuzzerInitialize. Assertions raised inside the wx libraries are counted and
// listed at exit; one raised in our own sources is a finding and aborts. Either way the code
// goes on as in a build with assertions off.
void Init(const char* target);

// Counts an input whose outcome is the framework's own rule or quirk, not ours; listed at exit.
void CountFramework(const char* what);

// A file path in this process's scratch folder (under $TMPDIR, removed at exit).
wxString ScratchFile(const wxString& name);
void WriteFile(const wxString& path, const uint8_t* data, size_t size);
inline void WriteFile(const wxString& path, const std::string& bytes)
{
    WriteFile(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}
std::string ReadFile(const wxString& path);

// Prints the broken property and aborts, so that libFuzzer keeps the input.
[[noreturn]] void Fail(const char* what, const std::string& detail = std::string());

// A text shown escaped (printable ASCII as it is, everything else as \x{..}).
std::string Show(const wxString& text);
std::string Show(const std::string& bytes);

}  // namespace fuzz

#define FUZZ_CHECK(condition, detail)                                                          \
    do {                                                                                        \
        if (!(condition))                                                                       \
            ::fuzz::Fail(#condition, (detail));                                                 \
    } while (0)
