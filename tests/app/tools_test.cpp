/*
 * Checks that the preferences and about tools open the right dialog over the main window. Each
 * test sends a tool event while a modal expectation answers for the operator and records the
 * dialog and its parent in the test's locals. Counting the window's children afterwards tells a
 * reused dialog from one built per press.
 */
#include <gtest/gtest.h>

#include "app/dlgabout.h"
#include "app/dlgsetup.h"
#include "support/box_expect.h"
#include "tests/app/main_window.h"

using app_testing::Station;

namespace {

// Notes which dialog was shown and over which window, and answers like the operator.
template <typename Dialog>
class ExpectShown : public wxExpectModalBase<Dialog, ExpectShown<Dialog>> {
public:
    ExpectShown(wxDialog** shown, wxWindow** owner, int answer)
        : m_shown(shown), m_owner(owner), m_answer(answer)
    {
    }

protected:
    // Runs in place of the modal loop, and its result becomes what ShowModal returns. The parent
    // is read here because the dialog may be gone once the tool handler returns.
    int OnInvoked(Dialog* dlg) const override
    {
        *m_shown = dlg;
        *m_owner = dlg->GetParent();
        return m_answer;
    }

private:
    wxDialog** m_shown;
    wxWindow** m_owner;
    int m_answer;
};

void PressTool(frmMain& main, int id)
{
    // Processed synchronously, not queued, so a dialog it opens has been answered before this
    // returns.
    wxCommandEvent tool(wxEVT_TOOL, id);
    tool.SetEventObject(&main);
    main.ProcessWindowEvent(tool);
}

template <typename Dialog>
int ChildrenOfKind(wxWindow& window)
{
    int count = 0;
    for (wxWindow* child : window.GetChildren())
        count += dynamic_cast<Dialog*>(child) != nullptr;
    return count;
}

TEST(MainWindowTools, PreferencesShowsTheOneSettingsDialogEveryTime)
{
    Station station;
    station.WriteIni(station.Far());
    auto main = station.Open();
    for (int answer : {int(wxID_CANCEL), 0, -1}) {
        wxDialog* shown = nullptr;
        wxWindow* owner = nullptr;
        wxTEST_DIALOG(PressTool(*main, ID_PREFERENCES),
                      ExpectShown<dlgSetupClass>(&shown, &owner, answer));
        EXPECT_EQ(shown, main->Setup());
        EXPECT_EQ(owner, main.get());
    }
    EXPECT_EQ(ChildrenOfKind<dlgSetupClass>(*main), 1);
}

TEST(MainWindowTools, AboutBuildsAFreshBoxEachTime)
{
    Station station;
    station.WriteIni(station.Far());
    auto main = station.Open();
    for (int i = 0; i < 3; ++i) {
        wxDialog* shown = nullptr;
        wxWindow* owner = nullptr;
        wxTEST_DIALOG(PressTool(*main, ID_ABOUT),
                      ExpectShown<dlgAbout>(&shown, &owner, -1));
        // The box is already destroyed here, so the pointer is only compared with null, never
        // dereferenced.
        EXPECT_NE(shown, nullptr);
        EXPECT_EQ(owner, main.get());
        EXPECT_EQ(ChildrenOfKind<dlgAbout>(*main), 0) << "the box is destroyed once closed";
    }
    // Any other id shows nothing.
    EXPECT_NO_DIALOG(PressTool(*main, ID_EXECUTE));
}

}  // namespace
