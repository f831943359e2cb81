// Report dialog layout: caption/value boxes, the result grid, the hidden note and the buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/bitmap_resources.h"
#include "gui/dlgReportGUI.h"
#include "gui_test_util.h"
#include "support/report_members.h"

namespace {

// Gets public access to the layout's controls from the ReportMembers template and leaves the
// handlers alone. ReportDialog adds the recording ones; the layout tests use this plain form.
class PlainReportDialog : public testing_support::ReportMembers<dlgReportGUI> {
public:
    PlainReportDialog() : ReportMembers(nullptr) {}
};

// Logs which button handler ran, in the vector the test passes in and must keep alive. No override
// skips its event, so even a click on OK stops here and doesn't reach the framework's own
// handling.
class ReportDialog : public PlainReportDialog {
public:
    explicit ReportDialog(std::vector<std::string>* calls) : m_calls(calls) {}

protected:
    void OnBtnOk(wxCommandEvent&) override { m_calls->push_back("OnBtnOk"); }
    void OnBtnPrint(wxCommandEvent&) override { m_calls->push_back("OnBtnPrint"); }
    void OnBtnAbort(wxCommandEvent&) override { m_calls->push_back("OnBtnAbort"); }

private:
    std::vector<std::string>* m_calls;
};

// The text of the grid cell just before the given window (its caption).
wxString CaptionBefore(wxSizer* grid, wxWindow* value)
{
    // The children come in the order they were added, so in a grid filled row by row the item
    // before a value is its left neighbour.
    const wxSizerItemList& items = grid->GetChildren();
    wxWindow* previous = nullptr;
    for (const wxSizerItem* item : items) {
        // A value that comes first has nothing before it and gives an empty string.
        if (item->GetWindow() == value)
            return previous ? previous->GetLabel() : wxString();
        // Null for a spacer or a nested sizer, so a value right after one of those also gives an
        // empty string.
        previous = item->GetWindow();
    }
    // Equal to none of the captions in the tests, so a value placed in the wrong grid fails the
    // comparison with a readable message.
    return "(not in this grid)";
}

class ReportDialogLayout : public ::testing::Test {
protected:
    void SetUp() override { gui_test::InitImageHandlers(); }
};

TEST_F(ReportDialogLayout, BoxesHoldEmptyValuesBesideTheirCaptions)
{
    PlainReportDialog dialog;
    EXPECT_EQ("dlgReportGUI", dialog.GetName());
    EXPECT_EQ("Car data", dialog.m_boxCar->GetStaticBox()->GetLabel());
    EXPECT_EQ("Test equipment data", dialog.m_boxEquipment->GetStaticBox()->GetLabel());
    EXPECT_EQ("Overhaul data", dialog.m_boxOverhaul->GetStaticBox()->GetLabel());

    // A value control, the grid it must be in and the caption expected just before it.
    struct PairCase {
        wxSizer* grid;
        wxStaticText* value;
        const char* caption;
    };
    // "Manufacturer:" and "Model:" appear for both car and equipment, so the caption alone doesn't
    // identify a row; the grid in each entry does.
    const PairCase pairs[] = {
        {dialog.m_gridCar, dialog.m_valueCarManufacturer, "Manufacturer:"},
        {dialog.m_gridCar, dialog.m_valueCarModel, "Model:"},
        {dialog.m_gridCar, dialog.m_valueCarPlate, "Plate number:"},
        {dialog.m_gridCar, dialog.m_valueCarChassis, "Chassis number:"},
        {dialog.m_gridEquipment, dialog.m_valueEquipManufacturer, "Manufacturer:"},
        {dialog.m_gridEquipment, dialog.m_valueEquipModel, "Model:"},
        {dialog.m_gridEquipment, dialog.m_valueEquipHomologation, "Homologation:"},
        {dialog.m_gridEquipment, dialog.m_valueEquipSerial, "Serial Number:"},
        {dialog.m_gridEquipment, dialog.m_valueEquipSoftwareVersion, "Software version:"},
        {dialog.m_gridEquipment, dialog.m_valueEquipExpiration, "Expiration date:"},
        {dialog.m_gridBeam, dialog.m_valueBeamHeight, "Beam height:"},
        {dialog.m_gridBeam, dialog.m_valueBeamTilt, "Beam tilt:"},
        {dialog.m_gridBeam, dialog.m_valueBeamType, "Beam type:"},
    };
    for (const PairCase& p : pairs) {
        SCOPED_TRACE(p.caption);
        // Ends the test on a missing control, before the checks below dereference it.
        ASSERT_TRUE(p.value);
        EXPECT_EQ(p.caption, CaptionBefore(p.grid, p.value));
        EXPECT_TRUE(p.value->GetLabel().empty());
        EXPECT_EQ(wxFONTWEIGHT_BOLD, p.value->GetFont().GetWeight());
        EXPECT_EQ(11, p.value->GetFont().GetPointSize());
    }
    EXPECT_EQ(2, dialog.m_gridCar->GetCols());
    // Four columns hold two caption and value pairs side by side. CaptionBefore goes by order and
    // not by column, so it works here as it does in the two-column grid.
    EXPECT_EQ(4, dialog.m_gridBeam->GetCols());
}

TEST_F(ReportDialogLayout, ResultGridPutsAnIconBeforeEachAimAndNoneBeforeIlluminance)
{
    PlainReportDialog dialog;
    wxGridBagSizer* grid = dialog.m_gridResults;

    // One result cell with its place in the grid and the bundle image expected to its left.
    struct ResultCase {
        wxStaticText* value;
        int row;
        int column;
        const char* icon;  // nullptr: no icon in the cell before it
    };
    // Values are in column 3 for the left headlight and 7 for the right, low beam in rows 2 to 4
    // and high beam in rows 6 to 8. The icon cells are therefore columns 2 and 6.
    const ResultCase results[] = {
        {dialog.m_valueLowLeftVert, 2, 3, "UpDw"},   {dialog.m_valueLowLeftHorz, 3, 3, "SxDx"},
        {dialog.m_valueLowLeftLux, 4, 3, nullptr},   {dialog.m_valueLowRightVert, 2, 7, "UpDw"},
        {dialog.m_valueLowRightHorz, 3, 7, "SxDx"},  {dialog.m_valueLowRightLux, 4, 7, nullptr},
        {dialog.m_valueHighLeftVert, 6, 3, "UpDw"},  {dialog.m_valueHighLeftHorz, 7, 3, "SxDx"},
        {dialog.m_valueHighLeftLux, 8, 3, nullptr},  {dialog.m_valueHighRightVert, 6, 7, "UpDw"},
        {dialog.m_valueHighRightHorz, 7, 7, "SxDx"}, {dialog.m_valueHighRightLux, 8, 7, nullptr},
    };
    for (const ResultCase& r : results) {
        // The controls have no text to tell them apart, so a failure is traced by its cell.
        SCOPED_TRACE(testing::Message() << "row " << r.row << " column " << r.column);
        ASSERT_TRUE(r.value);
        EXPECT_EQ(wxGBPosition(r.row, r.column), grid->GetItemPosition(r.value));
        EXPECT_TRUE(r.value->GetLabel().empty());
        EXPECT_TRUE(r.value->HasFlag(wxALIGN_CENTRE_HORIZONTAL));
        // Finds whatever covers the cell, including an item that spans into it. For the value at
        // row 2, column 3 it looks at (2, 2), where "UpDw" is expected.
        wxGBSizerItem* before = grid->FindItemAtPosition(wxGBPosition(r.row, r.column - 1));
        // Illuminance rows: for the value at row 4, column 3, cell (4, 2) has to be free, and
        // there is no picture to compare.
        if (!r.icon) {
            EXPECT_FALSE(before);
            continue;
        }
        ASSERT_TRUE(before);
        // Null when the cell holds another kind of control, which the next check reports.
        auto* icon = wxDynamicCast(before->GetWindow(), wxStaticBitmap);
        ASSERT_TRUE(icon);
        EXPECT_TRUE(icon->GetBitmap().IsOk());
        EXPECT_EQ(wxSize(16, 16), icon->GetBitmap().GetSize());
        // The same picture as the bundle image of that name.
        const wxImage expected = BundleBitmap(r.icon).ConvertToImage();
        // Bitmaps can't be compared by content directly, so both are converted to images first.
        EXPECT_TRUE(gui_test::SameImage(expected, icon->GetBitmap().ConvertToImage()));
    }

    // Column 4 separates the headlights and holds nothing at all.
    for (int row = 0; row < 9; ++row) {
        wxGBSizerItem* item = grid->FindItemAtPosition(wxGBPosition(row, 4));
        // An item eight columns wide is accepted, because it merely crosses column 4 on its way
        // over both sides; anything narrower found in that column fails.
        EXPECT_TRUE(!item || item->GetSpan().GetColspan() == 8) << "row " << row;
    }
    // Columns 3 and 7 hold the values, so extra width goes to the results on both sides.
    EXPECT_TRUE(grid->IsColGrowable(3));
    EXPECT_TRUE(grid->IsColGrowable(7));
}

TEST_F(ReportDialogLayout, ManualEntryNoteIsHiddenAndTakesNoRoom)
{
    PlainReportDialog dialog;
    EXPECT_EQ("data is entered manually", dialog.m_labelManualEntry->GetLabel());
    EXPECT_FALSE(dialog.m_labelManualEntry->IsShown());
    EXPECT_EQ(wxFONTSTYLE_ITALIC, dialog.m_labelManualEntry->GetFont().GetStyle());
    // Measured while the note is hidden, as the base for the comparison after it is shown.
    const int hiddenHeight = dialog.GetSize().y;
    dialog.m_labelManualEntry->Show();
    // Showing a control doesn't resize the dialog by itself. Once fitted again it must be taller,
    // which proves that the hidden note had no space reserved.
    dialog.GetSizer()->Fit(&dialog);
    EXPECT_GT(dialog.GetSize().y, hiddenHeight);
}

TEST_F(ReportDialogLayout, ButtonsAndTheirHandlers)
{
    std::vector<std::string> calls;
    ReportDialog dialog(&calls);
    EXPECT_EQ(wxID_OK, dialog.m_btnOk->GetId());
    EXPECT_EQ(wxID_PRINT, dialog.m_btnPrint->GetId());
    EXPECT_EQ(wxID_ABORT, dialog.m_btnAbort->GetId());
    EXPECT_EQ(dialog.m_btnOk, dialog.GetDefaultItem());
    EXPECT_EQ("OK", dialog.m_btnOk->GetLabel());
    EXPECT_EQ("Print", dialog.m_btnPrint->GetLabel());
    EXPECT_EQ("Abort", dialog.m_btnAbort->GetLabel());

    // The dialog isn't running modally, and the recorded clicks go no further, so the three can
    // follow each other on the same dialog.
    gui_test::Click(dialog.m_btnOk);
    gui_test::Click(dialog.m_btnPrint);
    gui_test::Click(dialog.m_btnAbort);
    const std::vector<std::string> expected = {"OnBtnOk", "OnBtnPrint", "OnBtnAbort"};
    EXPECT_EQ(expected, calls);
}

TEST_F(ReportDialogLayout, HandlersNotOverriddenLeaveTheFrameworkItsWork)
{
    PlainReportDialog dialog;
    gui_test::UnhandledProbe buttons(wxEVT_BUTTON);
    gui_test::Click(dialog.m_btnPrint);
    gui_test::Click(dialog.m_btnAbort);
    // OK is left out of this count because the framework handles that click itself.
    EXPECT_EQ(2, buttons.count);

    // OK keeps the framework's standard meaning: it ends the modal dialog with wxID_OK.
    dialog.CallAfter([&dialog] { gui_test::Click(dialog.m_btnOk); });
    // The click was queued beforehand because this call blocks; it runs inside the modal loop,
    // which it then ends.
    EXPECT_EQ(wxID_OK, dialog.ShowModal());
}

TEST_F(ReportDialogLayout, RebuiltDialogIsConnectedAfresh)
{
    // Print is the click used here, and its log entry is what the helper is told to expect.
    gui_test::ExpectConnectedAfresh<ReportDialog>(
        [](ReportDialog& dialog) { gui_test::Click(dialog.m_btnPrint); }, "OnBtnPrint");
}

}  // namespace
