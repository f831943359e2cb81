// Measurement window layout: read-only fields, minimum width and the focus and Abort handlers.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "gui/frmMeasurementGUI.h"
#include "gui_test_util.h"

namespace {

// Checks the measurement window's layout by building it for real, reading its controls and sending
// it hand-made events. PlainMeasurementWindow opens up the protected controls and keeps the
// layout's own handlers, while MeasurementWindow overrides the handlers to write each call into a
// list owned by the test. Fields() fixes the order of the text fields, and the recorded focus
// entries are positions in that order. Events are processed synchronously, so a test can compare
// the list right after sending them. The list has to outlive the window that writes to it.
class PlainMeasurementWindow : public frmMeasurementGUI {
public:
    PlainMeasurementWindow() : frmMeasurementGUI(nullptr) {}

    using frmMeasurementGUI::m_boxEquipment;
    using frmMeasurementGUI::m_boxOperator;
    using frmMeasurementGUI::m_boxVehicle;
    using frmMeasurementGUI::m_btnAbort;
    using frmMeasurementGUI::m_labelChassis;
    using frmMeasurementGUI::m_labelEquipManufacturer;
    using frmMeasurementGUI::m_labelEquipModel;
    using frmMeasurementGUI::m_labelExpiration;
    using frmMeasurementGUI::m_labelHomologation;
    using frmMeasurementGUI::m_labelManufacturer;
    using frmMeasurementGUI::m_labelModel;
    using frmMeasurementGUI::m_labelPlate;
    using frmMeasurementGUI::m_labelSerial;
    using frmMeasurementGUI::m_labelSoftwareVersion;
    using frmMeasurementGUI::m_panel;
    using frmMeasurementGUI::m_sizerMain;
    using frmMeasurementGUI::m_textChassis;
    using frmMeasurementGUI::m_textEquipManufacturer;
    using frmMeasurementGUI::m_textEquipModel;
    using frmMeasurementGUI::m_textExpiration;
    using frmMeasurementGUI::m_textHomologation;
    using frmMeasurementGUI::m_textManufacturer;
    using frmMeasurementGUI::m_textModel;
    using frmMeasurementGUI::m_textOperator;
    using frmMeasurementGUI::m_textPlate;
    using frmMeasurementGUI::m_textSerial;
    using frmMeasurementGUI::m_textSoftwareVersion;

    std::vector<wxTextCtrl*> Fields() const
    {
        // Positions count from 0 along this list: m_textManufacturer is 0, m_textSerial 8 and
        // m_textExpiration 10. Changing the order changes what OnTextSetFocus records.
        return {m_textManufacturer, m_textModel,        m_textPlate,
                m_textChassis,      m_textOperator,     m_textEquipManufacturer,
                m_textEquipModel,   m_textHomologation, m_textSerial,
                m_textSoftwareVersion, m_textExpiration};
    }
};

class MeasurementWindow : public PlainMeasurementWindow {
public:
    // The handlers use the pointer without a check, so it must not be null, unlike the one
    // MainWindow takes.
    explicit MeasurementWindow(std::vector<std::string>* calls) : m_calls(calls) {}

protected:
    void OnTextSetFocus(wxFocusEvent& event) override
    {
        // Which field it came from, as its place in tree order.
        const std::vector<wxTextCtrl*> fields = Fields();
        // A sender that is not among the fields gives end(), which is recorded as 11, one past the
        // last valid place, and so fails the comparison.
        const auto found = std::find(fields.begin(), fields.end(), event.GetEventObject());
        m_calls->push_back("OnTextSetFocus " + std::to_string(found - fields.begin()));
    }
    void OnBtnAbort(wxCommandEvent&) override { m_calls->push_back("OnBtnAbort"); }

private:
    std::vector<std::string>* m_calls;
};

// Delivers the event straight to the field, with no need for real keyboard focus. Focus events
// don't travel up to parent windows, so a handler is reached only if it is connected to the field
// itself.
void SendFocus(wxWindow* field)
{
    wxFocusEvent focus(wxEVT_SET_FOCUS, field->GetId());
    focus.SetEventObject(field);
    field->ProcessWindowEvent(focus);
}

class MeasurementWindowLayout : public ::testing::Test {
protected:
    void SetUp() override { gui_test::InitImageHandlers(); }
};

TEST_F(MeasurementWindowLayout, BuildsReadOnlyFieldsUnderTheirCaptions)
{
    std::unique_ptr<PlainMeasurementWindow> frame(new PlainMeasurementWindow);
    EXPECT_EQ("frmMeasurementGUI", frame->GetName());
    EXPECT_EQ(frame->m_sizerMain, frame->GetSizer());
    EXPECT_EQ("panel", frame->m_panel->GetName());

    struct CaptionCase {
        wxStaticText* caption;
        const char* text;
    };
    // Ten captions for eleven fields: the operator field has no label of its own and is named by
    // its box. "Manufacturer" and "Model" appear twice, once for the vehicle and once for the
    // equipment.
    const CaptionCase captions[] = {{frame->m_labelManufacturer, "Manufacturer"},
                                    {frame->m_labelModel, "Model"},
                                    {frame->m_labelPlate, "Plate Number"},
                                    {frame->m_labelChassis, "Chassis number"},
                                    {frame->m_labelEquipManufacturer, "Manufacturer"},
                                    {frame->m_labelEquipModel, "Model"},
                                    {frame->m_labelHomologation, "Homologation Number"},
                                    {frame->m_labelSerial, "Serial number"},
                                    {frame->m_labelSoftwareVersion, "Software version"},
                                    {frame->m_labelExpiration, "Expiration date"}};
    for (const CaptionCase& c : captions) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(c.caption);
        EXPECT_EQ(frame->m_panel, c.caption->GetParent());
        EXPECT_EQ(c.text, c.caption->GetLabel());
        EXPECT_EQ(12, c.caption->GetFont().GetPointSize());
    }

    // Looks at the fields of a window nobody has filled yet, so they must be empty as well as
    // read-only.
    for (wxTextCtrl* field : frame->Fields()) {
        ASSERT_TRUE(field);
        EXPECT_EQ(frame->m_panel, field->GetParent());
        EXPECT_FALSE(field->IsEditable());
        EXPECT_TRUE(field->IsEmpty());
        EXPECT_EQ(wxFONTWEIGHT_BOLD, field->GetFont().GetWeight());
        EXPECT_EQ(14, field->GetFont().GetPointSize());
    }

    EXPECT_EQ("Vehicle data", frame->m_boxVehicle->GetStaticBox()->GetLabel());
    EXPECT_EQ("Operator", frame->m_boxOperator->GetStaticBox()->GetLabel());
    EXPECT_EQ("Equipment data", frame->m_boxEquipment->GetStaticBox()->GetLabel());
    EXPECT_TRUE(frame->m_boxOperator->GetItem(frame->m_textOperator));
    // The text field is the box's only item, which confirms that no caption sits beside it.
    EXPECT_EQ(1u, frame->m_boxOperator->GetItemCount());

    EXPECT_EQ("Abort", frame->m_btnAbort->GetLabel());
    EXPECT_EQ("WARNING: this will abort the ongoing overhaul!",
              frame->m_btnAbort->GetToolTipText());
    // Enter presses a window's default button, so Abort must not be that button.
    EXPECT_NE(frame->m_btnAbort, frame->GetDefaultItem());
}

TEST_F(MeasurementWindowLayout, NeverNarrowerThanEightHundredPixels)
{
    std::unique_ptr<PlainMeasurementWindow> frame(new PlainMeasurementWindow);
    frame->Show();
    // The height of -1 means that only the width is limited.
    EXPECT_EQ(wxSize(800, -1), frame->GetMinClientSize());
    EXPECT_GE(frame->GetClientSize().x, 800);
    // Keeps the current height and asks only for a width below the limit, so 300 must still end at
    // 800 or more.
    frame->SetClientSize(wxSize(300, frame->GetClientSize().y));
    EXPECT_GE(frame->GetClientSize().x, 800);
}

TEST_F(MeasurementWindowLayout, FocusOfEveryFieldAndAbortReachTheHandlers)
{
    std::vector<std::string> calls;
    std::unique_ptr<MeasurementWindow> frame(new MeasurementWindow(&calls));
    for (wxTextCtrl* field : frame->Fields())
        SendFocus(field);
    gui_test::Click(frame->m_btnAbort);

    std::vector<std::string> expected;
    // One entry per field, places 0 to 10, in the order the loop above sent them. A field without
    // a connected handler would leave a gap, and one connected twice would add an entry.
    for (int place = 0; place < 11; ++place)
        expected.push_back("OnTextSetFocus " + std::to_string(place));
    expected.push_back("OnBtnAbort");
    EXPECT_EQ(expected, calls);
}

TEST_F(MeasurementWindowLayout, HandlersNotOverriddenSkipTheirEvents)
{
    std::unique_ptr<PlainMeasurementWindow> frame(new PlainMeasurementWindow);
    // The probes listen at the application object, where an event arrives only if the window's
    // handlers skipped it. Eleven focus events and one click must all get there.
    gui_test::UnhandledProbe focus(wxEVT_SET_FOCUS);
    gui_test::UnhandledProbe buttons(wxEVT_BUTTON);
    for (wxTextCtrl* field : frame->Fields())
        SendFocus(field);
    gui_test::Click(frame->m_btnAbort);
    EXPECT_EQ(11, focus.count);
    EXPECT_EQ(1, buttons.count);
}

TEST_F(MeasurementWindowLayout, NoHandlerIsReachedAfterTheWindowIsGone)
{
    std::vector<std::string> calls;
    // Becomes the parent of the two moved controls and deletes them at the end of the test.
    std::unique_ptr<wxFrame> other(new wxFrame(nullptr, wxID_ANY, "other"));
    auto* frame = new MeasurementWindow(&calls);
    // Children that outlive the window (here moved elsewhere) must not call into it.
    wxTextCtrl* field = frame->m_textSerial;
    wxButton* abort = frame->m_btnAbort;
    // Moving the controls out first keeps them alive, because a window deletes its children when
    // it is destroyed.
    field->Reparent(other.get());
    abort->Reparent(other.get());
    delete frame;

    // A connection left on either control would now call a method of a deleted object, so the
    // window has to undo its connections when it goes.
    SendFocus(field);
    gui_test::Click(abort);
    EXPECT_TRUE(calls.empty());
}

TEST_F(MeasurementWindowLayout, RebuiltWindowIsConnectedAfresh)
{
    // Uses the Abort click as the single event, since its entry carries no position and can be
    // compared as it stands.
    gui_test::ExpectConnectedAfresh<MeasurementWindow>(
        [](MeasurementWindow& frame) { gui_test::Click(frame.m_btnAbort); }, "OnBtnAbort");
}

}  // namespace
