#pragma once
// The settings dialog with its controls in reach, and a way to run a real modal loop with the
// test's actions inside it.

#include <functional>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>

#include "app/dlgsetup.h"

namespace app_testing {

class TestSetup : public dlgSetupClass {
public:
    using dlgSetupClass::dlgSetupClass;
    using dlgSetupClass::m_btnCancel;
    using dlgSetupClass::m_btnSave;
    using dlgSetupClass::m_btnTest;
    using dlgSetupClass::m_checkAutoCloseOnEnd;
    using dlgSetupClass::m_checkAutoStartOnSingleRev;
    using dlgSetupClass::m_choicePort;
    using dlgSetupClass::m_comboLanguage;
    using dlgSetupClass::m_initialLanguage;
    using dlgSetupClass::m_languageIds;
    using dlgSetupClass::m_ports;

    // The entry of the port list for this number; wxNOT_FOUND when it is not listed.
    int EntryOf(int port) const
    {
        for (size_t i = 0; i < m_ports.size(); ++i)
            if (m_ports[i] == port)
                return static_cast<int>(i);
        return wxNOT_FOUND;
    }
    void ChoosePort(int port) { m_choicePort->SetSelection(EntryOf(port)); }
};

// A click as the button delivers it: its own handlers first, then the dialog's.
inline void Click(wxButton* button)
{
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}

// Shows the dialog modally for real (so it initialises itself as it does for the operator) and
// runs `inside` from its modal loop. The dialog must end there: if it does not, the test fails
// and the dialog is ended with wxID_ABORT so the run goes on.
inline int RunModal(wxDialog& dialog, std::function<void()> inside)
{
    wxTheApp->CallAfter([&dialog, inside] {
        inside();
        if (dialog.IsModal()) {
            ADD_FAILURE() << "the dialog is still shown";
            dialog.EndModal(wxID_ABORT);
        }
    });
    return dialog.ShowModal();
}

}  // namespace app_testing
