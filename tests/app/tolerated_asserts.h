#pragma once
// The framework asserts on damaged INI input (a line with an empty key name). The program runs
// with assertions off; tests that feed such input only tolerate them.

#include <wx/debug.h>

namespace app_testing {

class ToleratedAsserts {
public:
    ToleratedAsserts() : m_old(wxSetAssertHandler(Ignore)) {}
    ~ToleratedAsserts() { wxSetAssertHandler(m_old); }
    ToleratedAsserts(const ToleratedAsserts&) = delete;
    ToleratedAsserts& operator=(const ToleratedAsserts&) = delete;

private:
    static void Ignore(const wxString&, int, const wxString&, const wxString&, const wxString&) {}
    wxAssertHandler_t m_old;
};

}  // namespace app_testing
