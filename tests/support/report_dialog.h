#pragma once
// The report dialog over a sample overhaul with its controls in reach, a button click as the
// button delivers it, and a real modal loop with the test's actions inside it.

#include <functional>

#include <wx/dialog.h>

#include "report/dlgreport.h"
#include "support/report_members.h"
#include "support/sample_records.h"

namespace testing_support {

class ReportDialog : public ReportMembers<dlgReport> {
public:
    explicit ReportDialog(samples::Overhaul& o)
        : ReportMembers(nullptr, &o.vehicle, &o.device, &o.results)
    {
    }
};

// A click as the button delivers it: its own handlers first, then the dialog's.
inline void Click(wxWindow* button)
{
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

// Runs the dialog modally, does `actions` inside its loop and gives what the dialog ended with.
// A dialog the actions left open is ended with 99, so a test ends instead of hanging.
inline int RunModal(wxDialog& dialog, std::function<void()> actions)
{
    dialog.CallAfter([&dialog, actions] {
        actions();
        if (dialog.IsModal())
            dialog.EndModal(99);
    });
    return dialog.ShowModal();
}

}  // namespace testing_support
