// About box layout: picture, product name, the five labels the derived class fills, Close.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/dlgAboutGUI.h"
#include "gui_test_util.h"

namespace {

// Gives the tests public access to the layout's controls through using-declarations and overrides
// no handler, so it shows what the base class does by itself. AboutDialog builds on it when a test
// needs to know which handlers ran.
class PlainAboutDialog : public dlgAboutGUI {
public:
    PlainAboutDialog() : dlgAboutGUI(nullptr) {}

    using dlgAboutGUI::m_bitmapMain;
    using dlgAboutGUI::m_btnClose;
    using dlgAboutGUI::m_labelBuild;
    using dlgAboutGUI::m_labelCirculars;
    using dlgAboutGUI::m_labelDirProtocol;
    using dlgAboutGUI::m_labelNotice;
    using dlgAboutGUI::m_labelProduct;
    using dlgAboutGUI::m_labelProtocol;
    using dlgAboutGUI::m_labelVersion;
    using dlgAboutGUI::m_sizerNotice;
};

// Records each handler call by name in a vector owned by the test. The vector must outlive the
// dialog, so tests declare it first. The overrides don't call Skip(), so a recorded event goes no
// further.
class AboutDialog : public PlainAboutDialog {
public:
    explicit AboutDialog(std::vector<std::string>* calls) : m_calls(calls) {}

protected:
    void OnInit(wxInitDialogEvent&) override { m_calls->push_back("OnInit"); }
    void OnBtnClose(wxCommandEvent&) override { m_calls->push_back("OnBtnClose"); }

private:
    std::vector<std::string>* m_calls;
};

class AboutLayout : public ::testing::Test {
protected:
    // Runs before the test body, and so before a dialog is built and its picture is needed.
    void SetUp() override { gui_test::InitImageHandlers(); }
};

TEST_F(AboutLayout, ShowsPictureNameNoticeAndEmptyInformationLabels)
{
    PlainAboutDialog dialog;
    EXPECT_EQ("dlgAboutGUI", dialog.GetName());
    EXPECT_EQ(wxSize(128, 128), dialog.m_bitmapMain->GetBitmap().GetSize());
    EXPECT_EQ("TAVO_ZEL9", dialog.m_labelProduct->GetLabel());
    EXPECT_FALSE(dialog.m_labelNotice->GetLabel().empty());

    struct LabelCase {
        wxStaticText* label;
        const char* what;
        wxColour colour;  // invalid: the default
        int points;
    };
    // An invalid colour switches off the colour check for its row: "version" is tested for empty
    // text and 14 points only, while "DIR protocol" must also have the foreground (64, 0, 128).
    const LabelCase labels[] = {
        {dialog.m_labelVersion, "version", wxColour(), 14},
        {dialog.m_labelDirProtocol, "DIR protocol", wxColour(64, 0, 128), 11},
        {dialog.m_labelProtocol, "protocol", wxColour(128, 0, 0), 11},
        {dialog.m_labelCirculars, "circulars", wxColour(128, 0, 0), 9},
        {dialog.m_labelBuild, "build", wxColour(), 9}};
    for (const LabelCase& l : labels) {
        SCOPED_TRACE(l.what);
        // Stops at a label that was not created, before it is dereferenced.
        ASSERT_TRUE(l.label);
        EXPECT_TRUE(l.label->GetLabel().empty());
        EXPECT_EQ(l.points, l.label->GetFont().GetPointSize());
        if (l.colour.IsOk()) {
            EXPECT_EQ(l.colour, l.label->GetForegroundColour());
        }
    }
    EXPECT_TRUE(dialog.m_labelBuild->HasFlag(wxALIGN_CENTRE_HORIZONTAL));
}

TEST_F(AboutLayout, CloseButtonIsTallAndBesideTheNotice)
{
    PlainAboutDialog dialog;
    EXPECT_EQ("Close", dialog.m_btnClose->GetLabel());
    EXPECT_EQ(dialog.m_btnClose, dialog.GetDefaultItem());
    EXPECT_GE(dialog.m_btnClose->GetSize().y, 100);
    // The second argument makes the search recursive, so the button may also sit in a sizer nested
    // inside this one.
    EXPECT_TRUE(dialog.m_sizerNotice->GetItem(dialog.m_btnClose, true));
    // GetRight() is the label's last pixel column, so a greater x means that the button starts
    // beyond the notice.
    EXPECT_GT(dialog.m_btnClose->GetPosition().x, dialog.m_labelNotice->GetRect().GetRight());
}

TEST_F(AboutLayout, EventsReachTheHandlersInOrder)
{
    std::vector<std::string> calls;
    AboutDialog dialog(&calls);
    // Sends the initialisation event at once without showing the dialog, so its entry is in the
    // log before the click.
    dialog.InitDialog();
    gui_test::Click(dialog.m_btnClose);
    const std::vector<std::string> expected = {"OnInit", "OnBtnClose"};
    EXPECT_EQ(expected, calls);
}

TEST_F(AboutLayout, HandlersNotOverriddenLeaveTheFrameworkItsWork)
{
    PlainAboutDialog dialog;
    int transfers = 0;
    // The control keeps a clone of the validator, so the probe reports through a pointer to the
    // test's counter.
    dialog.m_labelVersion->SetValidator(gui_test::TransferProbe(&transfers));
    dialog.InitDialog();
    // The framework's default initialisation asks the validators to transfer their data; a count
    // of one shows that the event got past the base handler to it.
    EXPECT_EQ(1, transfers);

    gui_test::UnhandledProbe buttons(wxEVT_BUTTON);
    gui_test::Click(dialog.m_btnClose);
    EXPECT_EQ(1, buttons.count);
}

TEST_F(AboutLayout, CloseBoxEndsTheModalDialogWithCancel)
{
    std::vector<std::string> calls;
    AboutDialog dialog(&calls);
    // ShowModal() blocks until its loop ends, so the close request is queued first and runs inside
    // that loop.
    dialog.CallAfter([&dialog] { dialog.Close(); });
    EXPECT_EQ(wxID_CANCEL, dialog.ShowModal());
    // Showing the dialog modally initialises it, hence the one entry; closing it doesn't go
    // through the button's handler.
    EXPECT_EQ(std::vector<std::string>{"OnInit"}, calls);
}

TEST_F(AboutLayout, RebuiltDialogIsConnectedAfresh)
{
    // The helper gets the recording dialog type, a click to perform and the name which that click
    // logs.
    gui_test::ExpectConnectedAfresh<AboutDialog>(
        [](AboutDialog& dialog) { gui_test::Click(dialog.m_btnClose); }, "OnBtnClose");
}

}  // namespace
