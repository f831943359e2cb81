// Connection-test result layout: icon, header, the five values and the OK button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/dlgDeviceDataGUI.h"
#include "gui_test_util.h"

namespace {

// Opens the layout's controls to the tests and leaves its handler as the base class has it.
// DeviceDataDialog adds a recording handler, so the two together show both where a click goes when
// it is handled and where it goes when it isn't.
class PlainDeviceDataDialog : public dlgDeviceDataGUI {
public:
    PlainDeviceDataDialog() : dlgDeviceDataGUI(nullptr) {}

    using dlgDeviceDataGUI::m_bitmapIcon;
    using dlgDeviceDataGUI::m_btnOk;
    using dlgDeviceDataGUI::m_gridValues;
    using dlgDeviceDataGUI::m_labelAddress;
    using dlgDeviceDataGUI::m_labelHeader;
    using dlgDeviceDataGUI::m_labelManufacturer;
    using dlgDeviceDataGUI::m_labelModel;
    using dlgDeviceDataGUI::m_labelSerial;
    using dlgDeviceDataGUI::m_labelSwVersion;
    using dlgDeviceDataGUI::m_valueAddress;
    using dlgDeviceDataGUI::m_valueManufacturer;
    using dlgDeviceDataGUI::m_valueModel;
    using dlgDeviceDataGUI::m_valueSerial;
    using dlgDeviceDataGUI::m_valueSwVersion;
};

// Logs the OK click in the test's vector, which has to outlive the dialog. The override doesn't
// skip the event, so the click ends there.
class DeviceDataDialog : public PlainDeviceDataDialog {
public:
    explicit DeviceDataDialog(std::vector<std::string>* calls) : m_calls(calls) {}

protected:
    void OnBtnOk(wxCommandEvent&) override { m_calls->push_back("OnBtnOk"); }

private:
    std::vector<std::string>* m_calls;
};

class DeviceDataLayout : public ::testing::Test {
protected:
    void SetUp() override { gui_test::InitImageHandlers(); }
};

TEST_F(DeviceDataLayout, ShowsIconHeaderCaptionsAndOkWithEmptyValues)
{
    PlainDeviceDataDialog dialog;
    EXPECT_EQ("dlgDeviceDataGUI", dialog.GetName());
    EXPECT_TRUE(dialog.m_bitmapIcon->GetBitmap().IsOk());
    EXPECT_EQ("Found compatible device attached, follow its data:",
              dialog.m_labelHeader->GetLabel());
    // A lower bound only, since the text's real width depends on the system font.
    EXPECT_GE(dialog.m_labelHeader->GetSize().x, 250);
    // The whole header shows, however wide its text is in the system's font.
    EXPECT_GE(dialog.m_labelHeader->GetSize().x, dialog.m_labelHeader->GetBestSize().x);

    // One line of the grid: the caption control, the value control beside it and the caption's
    // text, which also labels the trace.
    struct RowCase {
        wxStaticText* caption;
        wxStaticText* value;
        const char* text;
    };
    const RowCase rows[] = {
        {dialog.m_labelManufacturer, dialog.m_valueManufacturer, "Manufacturer:"},
        {dialog.m_labelModel, dialog.m_valueModel, "Model:"},
        {dialog.m_labelSerial, dialog.m_valueSerial, "Serial Number:"},
        {dialog.m_labelSwVersion, dialog.m_valueSwVersion, "SW Versione:"},
        {dialog.m_labelAddress, dialog.m_valueAddress, "Address:"}};
    // Counts grid cells, not rows: each row uses two, so the third row, "Serial Number:", is
    // checked at cells 4 and 5.
    int index = 0;
    for (const RowCase& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(r.text, r.caption->GetLabel());
        EXPECT_TRUE(r.value->GetLabel().empty());
        EXPECT_EQ(wxFONTWEIGHT_BOLD, r.value->GetFont().GetWeight());
        // Caption left, value right, row by row.
        EXPECT_EQ(r.caption, dialog.m_gridValues->GetItem(index++)->GetWindow());
        EXPECT_EQ(r.value, dialog.m_gridValues->GetItem(index++)->GetWindow());
        EXPECT_TRUE(r.caption->IsShown());
    }

    EXPECT_EQ("OK", dialog.m_btnOk->GetLabel());
    // With the standard id the framework would end the dialog by itself when the click is not
    // handled; the plain dialog in the click test below relies on this difference.
    EXPECT_NE(wxID_OK, dialog.m_btnOk->GetId());
    EXPECT_EQ(dialog.m_btnOk, dialog.GetDefaultItem());
}

TEST_F(DeviceDataLayout, LongValueWidensOnlyTheValueColumn)
{
    PlainDeviceDataDialog dialog;
    dialog.m_valueManufacturer->SetLabel("Short");
    // Changing a label doesn't resize the dialog, so Fit() has to run before each measurement for
    // the widths to match the current text.
    dialog.GetSizer()->Fit(&dialog);
    const int captionWidth = dialog.m_labelManufacturer->GetSize().x;
    const int dialogWidth = dialog.GetSize().x;

    // Forty wide letters need far more room than "Short", so the value column has to grow and the
    // dialog with it.
    dialog.m_valueManufacturer->SetLabel(wxString('M', 40));
    dialog.GetSizer()->Fit(&dialog);
    // The caption keeps the width measured with the short value, so the extra room went elsewhere.
    EXPECT_EQ(captionWidth, dialog.m_labelManufacturer->GetSize().x);
    EXPECT_GT(dialog.GetSize().x, dialogWidth);
    // At its best size or more, the label shows the long text without cutting it.
    EXPECT_GE(dialog.m_valueManufacturer->GetSize().x, dialog.m_valueManufacturer->GetBestSize().x);
}

TEST_F(DeviceDataLayout, OkReachesTheHandlerAndOnlyTheHandler)
{
    std::vector<std::string> calls;
    DeviceDataDialog dialog(&calls);
    gui_test::Click(dialog.m_btnOk);
    // Comparing the whole log also catches a second call from the same click.
    EXPECT_EQ(std::vector<std::string>{"OnBtnOk"}, calls);

    // Not overridden, the click goes on past the dialog and closes nothing: its id is not
    // one the framework's standard buttons handling knows.
    PlainDeviceDataDialog plain;
    // Shown without a modal loop, so that IsShown() can tell afterwards whether the click closed
    // it.
    plain.Show();
    gui_test::UnhandledProbe buttons(wxEVT_BUTTON);
    gui_test::Click(plain.m_btnOk);
    // The base handler let the click through, and it arrived at the probe once.
    EXPECT_EQ(1, buttons.count);
    EXPECT_TRUE(plain.IsShown());
}

TEST_F(DeviceDataLayout, RebuiltDialogIsConnectedAfresh)
{
    // Gives the helper the recording dialog, the click to make and the entry expected from it.
    gui_test::ExpectConnectedAfresh<DeviceDataDialog>(
        [](DeviceDataDialog& dialog) { gui_test::Click(dialog.m_btnOk); }, "OnBtnOk");
}

}  // namespace
