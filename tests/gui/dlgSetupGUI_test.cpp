// Settings dialog layout: controls, minimum size, handlers and the standard Cancel handling.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <wx/valgen.h>

#include "gui/dlgSetupGUI.h"
#include "gui_test_util.h"

namespace {

// Makes the controls and sizers public and overrides nothing, so closing, initialisation and
// clicks take the base class's path. SetupDialog derives from it to record the same events.
class PlainSetupDialog : public dlgSetupGUI {
public:
    PlainSetupDialog() : dlgSetupGUI(nullptr) {}

    using dlgSetupGUI::m_bitmapLanguage;
    using dlgSetupGUI::m_bitmapPort;
    using dlgSetupGUI::m_boxLanguage;
    using dlgSetupGUI::m_boxOptions;
    using dlgSetupGUI::m_boxPort;
    using dlgSetupGUI::m_btnCancel;
    using dlgSetupGUI::m_btnSave;
    using dlgSetupGUI::m_btnTest;
    using dlgSetupGUI::m_checkAutoCloseOnEnd;
    using dlgSetupGUI::m_checkAutoStartOnSingleRev;
    using dlgSetupGUI::m_choicePort;
    using dlgSetupGUI::m_comboLanguage;
    using dlgSetupGUI::m_sizerButtons;
    using dlgSetupGUI::m_sizerRoot;
};

// Writes the name of each handler that runs to the test's vector, which must outlive the dialog.
// None of the overrides skips its event, so the framework's own handling of closing and
// initialisation doesn't follow. Cancel has no handler here.
class SetupDialog : public PlainSetupDialog {
public:
    explicit SetupDialog(std::vector<std::string>* calls) : m_calls(calls) {}

protected:
    void OnClose(wxCloseEvent&) override { m_calls->push_back("OnClose"); }
    void OnInit(wxInitDialogEvent&) override { m_calls->push_back("OnInit"); }
    void OnBtnTest(wxCommandEvent&) override { m_calls->push_back("OnBtnTest"); }
    void OnBtnSave(wxCommandEvent&) override { m_calls->push_back("OnBtnSave"); }

private:
    std::vector<std::string>* m_calls;
};

class SetupDialogLayout : public ::testing::Test {
protected:
    void SetUp() override { gui_test::InitImageHandlers(); }
};

TEST_F(SetupDialogLayout, BuildsThreeGroupsAndTheButtonRow)
{
    PlainSetupDialog dialog;
    EXPECT_EQ("dlgSetupGUI", dialog.GetName());
    EXPECT_EQ(dialog.m_sizerRoot, dialog.GetSizer());

    // A captioned group and the direction in which its sizer lays out its contents.
    struct BoxCase {
        wxStaticBoxSizer* box;
        const char* caption;
        int orientation;
    };
    const BoxCase boxes[] = {{dialog.m_boxLanguage, "Language", wxHORIZONTAL},
                             {dialog.m_boxPort, "Communication port", wxVERTICAL},
                             {dialog.m_boxOptions, "Options", wxVERTICAL}};
    for (const BoxCase& b : boxes) {
        SCOPED_TRACE(b.caption);
        ASSERT_TRUE(b.box);
        EXPECT_EQ(b.caption, b.box->GetStaticBox()->GetLabel());
        EXPECT_EQ(b.orientation, b.box->GetOrientation());
    }

    // A picture and the group that has to contain it.
    struct PictureCase {
        wxStaticBitmap* picture;
        wxStaticBoxSizer* box;
    };
    // The type is spelled out for each entry because a range-for can't deduce one from nested
    // braces.
    for (const PictureCase& p : {PictureCase{dialog.m_bitmapLanguage, dialog.m_boxLanguage},
                                 PictureCase{dialog.m_bitmapPort, dialog.m_boxPort}}) {
        ASSERT_TRUE(p.picture);
        EXPECT_TRUE(p.picture->GetBitmap().IsOk());
        EXPECT_EQ(wxSize(16, 16), p.picture->GetBitmap().GetSize());
        // Searches nested sizers as well, so the picture needn't be a direct child of the group.
        EXPECT_TRUE(p.box->GetItem(p.picture, true));
    }

    EXPECT_TRUE(dialog.m_comboLanguage->HasFlag(wxCB_READONLY));
    // The layout adds no entries to the language and port lists; filling them is left to the code
    // that uses it.
    EXPECT_EQ(0u, dialog.m_comboLanguage->GetCount());
    EXPECT_GE(dialog.m_comboLanguage->GetSize().y, 22);
    EXPECT_EQ(0u, dialog.m_choicePort->GetCount());
    EXPECT_EQ("Connection test", dialog.m_btnTest->GetLabel());
    EXPECT_EQ("Communication test through the selected serial port",
              dialog.m_btnTest->GetToolTipText());

    EXPECT_EQ("Autostart when opening with only one overhaul",
              dialog.m_checkAutoStartOnSingleRev->GetLabel());
    EXPECT_EQ("Close program at the end of the overhaul", dialog.m_checkAutoCloseOnEnd->GetLabel());
    EXPECT_FALSE(dialog.m_checkAutoStartOnSingleRev->GetValue());
    EXPECT_FALSE(dialog.m_checkAutoCloseOnEnd->GetValue());
    EXPECT_FALSE(dialog.m_checkAutoCloseOnEnd->GetToolTipText().empty());

    EXPECT_EQ(wxID_CANCEL, dialog.m_btnCancel->GetId());
    EXPECT_EQ(wxID_SAVE, dialog.m_btnSave->GetId());
    EXPECT_EQ(dialog.m_btnSave, dialog.GetDefaultItem());
    // The button sizer recognises its buttons by their ids: wxID_SAVE counts as affirmative and
    // wxID_CANCEL as cancel. Other ids would leave these roles empty.
    EXPECT_EQ(dialog.m_btnSave, dialog.m_sizerButtons->GetAffirmativeButton());
    EXPECT_EQ(dialog.m_btnCancel, dialog.m_sizerButtons->GetCancelButton());
    EXPECT_FALSE(dialog.m_btnSave->GetLabel().empty());  // the framework's stock label
}

TEST_F(SetupDialogLayout, ClientAreaNeverSmallerThanItsMinimum)
{
    PlainSetupDialog dialog;
    EXPECT_EQ(wxSize(300, 300), dialog.GetMinClientSize());
    EXPECT_GE(dialog.GetClientSize().x, 300);
    EXPECT_GE(dialog.GetClientSize().y, 300);
    // Asks for less than the minimum on purpose: of the requested 100 by 100, the client area must
    // still come out at 300 or more each way.
    dialog.SetClientSize(wxSize(100, 100));
    EXPECT_GE(dialog.GetClientSize().x, 300);
    EXPECT_GE(dialog.GetClientSize().y, 300);
}

TEST_F(SetupDialogLayout, EventsReachTheHandlersInOrder)
{
    std::vector<std::string> calls;
    SetupDialog dialog(&calls);
    // The recording handler neither hides nor destroys the dialog, so the events after this one
    // still have a live target.
    dialog.Close();
    dialog.InitDialog();
    gui_test::Click(dialog.m_btnTest);
    gui_test::Click(dialog.m_btnSave);
    gui_test::Click(dialog.m_btnCancel);  // reaches none of the four
    const std::vector<std::string> expected = {"OnClose", "OnInit", "OnBtnTest", "OnBtnSave"};
    // The list has four entries for five actions, so a handler called by the Cancel click would
    // show up as an extra one.
    EXPECT_EQ(expected, calls);
}

TEST_F(SetupDialogLayout, HandlersNotOverriddenLeaveTheFrameworkItsWork)
{
    PlainSetupDialog dialog;
    // Initialisation: the framework's own handling moves validator values into the controls.
    bool autoStart = true;
    // The validator holds the address of the variable and copies its value when data is
    // transferred. The box starts unticked, so a tick after InitDialog() can only come from that
    // transfer.
    dialog.m_checkAutoStartOnSingleRev->SetValidator(wxGenericValidator(&autoStart));
    dialog.InitDialog();
    EXPECT_TRUE(dialog.m_checkAutoStartOnSingleRev->GetValue());

    // Buttons: their clicks travel on past the dialog.
    gui_test::UnhandledProbe buttons(wxEVT_BUTTON);
    gui_test::Click(dialog.m_btnTest);
    gui_test::Click(dialog.m_btnSave);
    // Test and Save each arrive once; the framework doesn't act on either id by itself.
    EXPECT_EQ(2, buttons.count);

    // Close box: the framework's handling closes the dialog.
    dialog.Show();
    // Without this check, a dialog that never appeared would pass the test for being closed.
    ASSERT_TRUE(dialog.IsShown());
    dialog.Close();
    // Closing a dialog that isn't modal hides it without destroying it, so the object on the stack
    // can still be asked.
    EXPECT_FALSE(dialog.IsShown());
}

TEST_F(SetupDialogLayout, CancelAndEscapeEndTheModalLoopWithoutAHandler)
{
    // The two ways a user can leave without saving; both must give the same result and the same
    // log.
    enum class Way { CancelButton, EscapeKey };
    for (Way way : {Way::CancelButton, Way::EscapeKey}) {
        SCOPED_TRACE(way == Way::CancelButton ? "Cancel" : "Escape");
        // A new log and dialog for each way, so the second round can't inherit entries or state
        // from the first.
        std::vector<std::string> calls;
        SetupDialog dialog(&calls);
        // Queued because ShowModal() blocks. The dialog is captured by reference, which is valid
        // since it lives until the loop has ended.
        dialog.CallAfter([&dialog, way] {
            if (way == Way::CancelButton) {
                gui_test::Click(dialog.m_btnCancel);
            } else {
                // Dialogs look for Escape in the hook event, which comes before ordinary character
                // events, so that is the type to send.
                wxKeyEvent key(wxEVT_CHAR_HOOK);
                key.m_keyCode = WXK_ESCAPE;
                key.SetEventObject(&dialog);
                dialog.ProcessWindowEvent(key);
            }
        });
        EXPECT_EQ(wxID_CANCEL, dialog.ShowModal());
        // Showing initialises the dialog; nothing else is called.
        EXPECT_EQ(std::vector<std::string>{"OnInit"}, calls);
    }
}

TEST_F(SetupDialogLayout, RebuiltDialogIsConnectedAfresh)
{
    // The click on the test button is what the helper repeats, and "OnBtnTest" is the entry it
    // should find.
    gui_test::ExpectConnectedAfresh<SetupDialog>(
        [](SetupDialog& dialog) { gui_test::Click(dialog.m_btnTest); }, "OnBtnTest");
}

}  // namespace
