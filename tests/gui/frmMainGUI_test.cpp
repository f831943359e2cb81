// Main window layout: controls, command ids, minimum size, handlers and stored geometry.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/frmMainGUI.h"
#include "gui_test_util.h"

namespace {

// The layout as it is, with its members in reach.
class PlainMainWindow : public frmMainGUI {
public:
    // The null parent makes this a top-level window that no other window owns, so each test has to
    // delete or destroy the frame itself.
    PlainMainWindow() : frmMainGUI(nullptr) {}

    using frmMainGUI::m_btnExec;
    using frmMainGUI::m_labelPending;
    using frmMainGUI::m_lineTop;
    using frmMainGUI::m_listOverhauls;
    using frmMainGUI::m_panelMain;
    using frmMainGUI::m_sizerButtons;
    using frmMainGUI::m_sizerPanel;
    using frmMainGUI::m_sizerRoot;
    using frmMainGUI::m_toolbar;
};

// Records every handler call (without skipping).
class MainWindow : public PlainMainWindow {
public:
    // A null list is for tests that don't look at events, and Record then drops every call. The
    // list is not owned and has to outlive the frame.
    explicit MainWindow(std::vector<std::string>* calls = nullptr) : m_calls(calls) {}

protected:
    // Because the event is not skipped, it counts as handled and the frame's own default layout
    // does not run. Tests that need the sizers to follow a resize use PlainMainWindow instead.
    void OnSize(wxSizeEvent&) override { Record("OnSize", 0); }
    void OnListItemDeselected(wxListEvent&) override { Record("OnListItemDeselected", 0); }
    void OnListItemSelected(wxListEvent&) override { Record("OnListItemSelected", 0); }
    void OnBtnExec(wxCommandEvent&) override { Record("OnBtnExec", 0); }
    // The tools share this one handler, so the id is kept to tell them apart: a click on tool
    // 10002 is recorded as "OnToolButton 10002".
    void OnToolButton(wxCommandEvent& event) override { Record("OnToolButton", event.GetId()); }

private:
    // An id of 0 stands for "no id" and records the bare name.
    void Record(const char* name, int id)
    {
        if (m_calls)
            m_calls->push_back(id ? std::string(name) + " " + std::to_string(id) : name);
    }
    std::vector<std::string>* m_calls;
};

class MainWindowLayout : public ::testing::Test {
protected:
    void SetUp() override { gui_test::InitImageHandlers(); }

    // Lives as a member so that it is in place before the test body builds a frame and is removed
    // only after the body's frames are gone. A new one per test keeps stored geometry from
    // reaching the next test.
    gui_test::TempConfig m_config;
};

TEST_F(MainWindowLayout, BuildsItsControlsInThePanel)
{
    std::unique_ptr<MainWindow> frame(new MainWindow);
    EXPECT_EQ("frmMainGUI", frame->GetName());
    EXPECT_EQ(frame->m_sizerRoot, frame->GetSizer());
    ASSERT_TRUE(frame->m_panelMain);
    EXPECT_EQ(frame.get(), frame->m_panelMain->GetParent());
    EXPECT_EQ(frame->m_sizerPanel, frame->m_panelMain->GetSizer());

    const wxWindow* children[] = {frame->m_lineTop, frame->m_labelPending,
                                  frame->m_listOverhauls, frame->m_btnExec};
    // The assertion ends the test at a null control, before the next check would dereference it.
    for (const wxWindow* child : children) {
        ASSERT_TRUE(child);
        EXPECT_EQ(frame->m_panelMain, child->GetParent());
    }
    EXPECT_TRUE(wxDynamicCast(frame->m_lineTop, wxStaticLine));
    EXPECT_EQ("Pending overhauls:", frame->m_labelPending->GetLabel());
    EXPECT_TRUE(frame->m_sizerPanel->GetItem(frame->m_sizerButtons));

    EXPECT_TRUE(frame->m_listOverhauls->InReportView());
    EXPECT_TRUE(frame->m_listOverhauls->HasFlag(wxLC_SINGLE_SEL));
    // The layout itself adds no columns, so a test that needs a row has to insert a column first.
    EXPECT_EQ(0, frame->m_listOverhauls->GetColumnCount());

    EXPECT_EQ(ID_EXECUTE, frame->m_btnExec->GetId());
    // Pins the number itself; the check above would still pass if the constant and the button
    // changed together.
    EXPECT_EQ(10003, ID_EXECUTE);
    EXPECT_EQ("Execute", frame->m_btnExec->GetLabel());
    EXPECT_EQ("Execute the selected overhaul", frame->m_btnExec->GetToolTipText());
    EXPECT_TRUE(frame->m_btnExec->IsEnabled());
    EXPECT_EQ(frame->m_btnExec, frame->GetDefaultItem());
    EXPECT_TRUE(frame->m_btnExec->GetFont().GetWeight() == wxFONTWEIGHT_BOLD);
    EXPECT_EQ(14, frame->m_btnExec->GetFont().GetPointSize());
}

TEST_F(MainWindowLayout, ToolBarHoldsPreferencesAndAboutWithBundleImages)
{
    std::unique_ptr<MainWindow> frame(new MainWindow);
    ASSERT_TRUE(frame->m_toolbar);
    EXPECT_EQ(frame->m_toolbar, frame->GetToolBar());
    EXPECT_EQ("toolbar", frame->m_toolbar->GetName());
    // The separator counts as a tool, so two buttons and one separator give 3. It is an assertion
    // because positions 0 to 2 are read below.
    ASSERT_EQ(3u, frame->m_toolbar->GetToolsCount());

    struct ToolCase {
        size_t position;
        int id;
        const char* label;
        const char* longHelp;
    };
    // Position 1 is left out here because it holds the separator, checked after the loop.
    const ToolCase tools[] = {{0, 10002, "Preferences", "Setup program preferences"},
                              {2, 10001, "About", "About the program"}};
    for (const ToolCase& t : tools) {
        SCOPED_TRACE(t.label);
        const wxToolBarToolBase* tool = frame->m_toolbar->GetToolByPos(t.position);
        ASSERT_TRUE(tool);
        EXPECT_EQ(t.id, tool->GetId());
        EXPECT_EQ(t.label, tool->GetLabel());
        EXPECT_EQ("", tool->GetShortHelp());
        EXPECT_EQ(t.longHelp, tool->GetLongHelp());
        EXPECT_TRUE(tool->GetNormalBitmap().IsOk());
        EXPECT_EQ(32, tool->GetNormalBitmap().GetWidth());
    }
    EXPECT_TRUE(frame->m_toolbar->GetToolByPos(1)->IsSeparator());
    EXPECT_EQ(ID_ABOUT, 10001);
    EXPECT_EQ(ID_PREFERENCES, 10002);
}

TEST_F(MainWindowLayout, ClientAreaNeverSmallerThanItsMinimum)
{
    std::unique_ptr<MainWindow> frame(new MainWindow);
    frame->Show();
    // The limit applies to the client area, so borders, title and tool bar come on top of it.
    EXPECT_EQ(wxSize(560, 400), frame->GetMinClientSize());
    // First start: at least the minimum, whatever the fitted size was.
    EXPECT_GE(frame->GetClientSize().x, 560);
    EXPECT_GE(frame->GetClientSize().y, 400);

    // Both sides are below the limit, so the request for 200 x 150 must still end at 560 x 400 or
    // more.
    frame->SetClientSize(wxSize(200, 150));
    EXPECT_GE(frame->GetClientSize().x, 560);
    EXPECT_GE(frame->GetClientSize().y, 400);
}

TEST_F(MainWindowLayout, ResizingStretchesTheListAndKeepsExecuteAtTheRight)
{
    // The plain window is needed here: MainWindow's OnSize does not skip, and the panel would keep
    // its old size.
    std::unique_ptr<PlainMainWindow> frame(new PlainMainWindow);
    frame->Show();
    frame->SetClientSize(wxSize(600, 420));
    // Sends the size event at once, so the measurements below don't depend on when the display
    // delivers its own.
    frame->SendSizeEvent();
    const wxSize listBefore = frame->m_listOverhauls->GetSize();
    const int labelHeight = frame->m_labelPending->GetSize().y;

    frame->SetClientSize(wxSize(900, 700));
    frame->SendSizeEvent();  // the layout's handler skips it, so the frame lays itself out
    EXPECT_EQ(frame->GetClientSize(), frame->m_panelMain->GetSize());
    // The whole growth goes to the list: 900 - 600 = 300 pixels in width and 700 - 420 = 280 in
    // height.
    EXPECT_EQ(listBefore.x + 300, frame->m_listOverhauls->GetSize().x);
    EXPECT_EQ(listBefore.y + 280, frame->m_listOverhauls->GetSize().y);
    EXPECT_EQ(labelHeight, frame->m_labelPending->GetSize().y);
    const wxRect button = frame->m_btnExec->GetRect();
    // GetRight() is the last pixel inside the button, hence the + 1. In a panel 900 wide with a 10
    // pixel margin the button's last pixel is 889, and 889 + 1 = 900 - 10.
    EXPECT_EQ(frame->m_panelMain->GetClientSize().x - 10, button.GetRight() + 1);
}

TEST_F(MainWindowLayout, OverriddenSizeHandlerTakesTheLayoutAway)
{
    // The counterpart of the case above: a handler that does not skip keeps the old layout,
    // which shows that the size event really runs through the layout's handler.
    std::vector<std::string> calls;
    std::unique_ptr<MainWindow> frame(new MainWindow(&calls));
    frame->Show();
    const wxSize panelBefore = frame->m_panelMain->GetSize();
    frame->SetClientSize(panelBefore + wxSize(200, 100));
    // Show and SetClientSize may already have caused size events; dropping them leaves exactly the
    // one sent next.
    calls.clear();
    frame->SendSizeEvent();
    EXPECT_EQ(std::vector<std::string>{"OnSize"}, calls);
    EXPECT_EQ(panelBefore, frame->m_panelMain->GetSize());
}

TEST_F(MainWindowLayout, EventsReachTheHandlersInOrder)
{
    std::vector<std::string> calls;
    // Declared after the list, so the frame is destroyed first and never holds a pointer to a dead
    // list.
    std::unique_ptr<MainWindow> frame(new MainWindow(&calls));
    frame->m_listOverhauls->InsertColumn(0, "x");
    frame->m_listOverhauls->InsertItem(0, "row");

    // The list events are built by hand and processed synchronously, so the recorded order is the
    // order of these statements.
    wxListEvent deselected(wxEVT_LIST_ITEM_DESELECTED, frame->m_listOverhauls->GetId());
    deselected.SetEventObject(frame->m_listOverhauls);
    frame->m_listOverhauls->ProcessWindowEvent(deselected);
    wxListEvent selected(wxEVT_LIST_ITEM_SELECTED, frame->m_listOverhauls->GetId());
    selected.SetEventObject(frame->m_listOverhauls);
    frame->m_listOverhauls->ProcessWindowEvent(selected);
    gui_test::Click(frame->m_btnExec);
    // A tool click starts at the tool bar and travels up to the frame.
    for (int id : {10002, 10001, 10099}) {
        wxCommandEvent tool(wxEVT_TOOL, id);
        tool.SetEventObject(frame->m_toolbar);
        frame->m_toolbar->ProcessWindowEvent(tool);
    }

    const std::vector<std::string> expected = {"OnListItemDeselected", "OnListItemSelected",
                                               "OnBtnExec", "OnToolButton 10002",
                                               "OnToolButton 10001"};
    EXPECT_EQ(expected, calls);
}

TEST_F(MainWindowLayout, HandlersNotOverriddenSkipTheirEvents)
{
    std::unique_ptr<PlainMainWindow> frame(new PlainMainWindow);

    gui_test::UnhandledProbe buttons(wxEVT_BUTTON);
    gui_test::UnhandledProbe tools(wxEVT_TOOL);
    gui_test::UnhandledProbe selections(wxEVT_LIST_ITEM_SELECTED);
    gui_test::Click(frame->m_btnExec);
    // This event carries the tool bar's own id and the next one ID_ABOUT; both must pass
    // unhandled, which gives the count of 2 below.
    gui_test::Click(frame->m_toolbar, wxEVT_TOOL);
    wxCommandEvent about(wxEVT_TOOL, ID_ABOUT);
    about.SetEventObject(frame->m_toolbar);
    frame->m_toolbar->ProcessWindowEvent(about);
    wxListEvent selected(wxEVT_LIST_ITEM_SELECTED, frame->m_listOverhauls->GetId());
    selected.SetEventObject(frame->m_listOverhauls);
    frame->m_listOverhauls->ProcessWindowEvent(selected);

    EXPECT_EQ(1, buttons.count);
    EXPECT_EQ(2, tools.count);
    EXPECT_EQ(1, selections.count);
}

TEST_F(MainWindowLayout, RebuiltWindowIsConnectedAfresh)
{
    // The helper compares the whole list with one "OnBtnExec", so a handler connected twice would
    // fail as well as one not connected.
    gui_test::ExpectConnectedAfresh<MainWindow>(
        [](MainWindow& frame) { gui_test::Click(frame.m_btnExec); }, "OnBtnExec");
}

TEST_F(MainWindowLayout, GeometryIsStoredOnDestructionAndRestoredAtTheNextBuild)
{
    const wxString group = "/Persistent_Options/Window/frmMainGUI";
    ASSERT_FALSE(m_config.Config().HasGroup(group));
    // Closing the program destroys the frame later, from the event loop; a direct delete
    // must store the geometry as well.
    enum class End { Delete, Destroy };
    // The two rectangles differ in size and position, so the second case can't pass on what the
    // first one stored. Both are larger than the minimum client area, which would otherwise change
    // the size.
    const struct {
        End end;
        wxRect rect;
    } cases[] = {{End::Delete, wxRect(40, 30, 780, 590)},
                 {End::Destroy, wxRect(60, 50, 700, 520)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end == End::Delete ? "delete" : "Destroy");
        // A raw pointer, because Destroy() hands the deletion to the framework and a smart pointer
        // would delete the frame a second time.
        MainWindow* frame = new MainWindow;
        frame->Show();
        frame->SetSize(c.rect);
        if (c.end == End::Delete) {
            delete frame;
        } else {
            frame->Destroy();
            wxTheApp->ProcessIdle();  // deletes the windows waiting for it
        }
        EXPECT_TRUE(m_config.Config().HasGroup(group));

        // Built only after the first frame is gone, since the geometry is stored on destruction.
        std::unique_ptr<MainWindow> next(new MainWindow);
        EXPECT_EQ(c.rect.GetSize(), next->GetSize());
        EXPECT_EQ(c.rect.GetPosition(), next->GetPosition());
    }
}

TEST_F(MainWindowLayout, FirstStartIsCentredOnTheScreen)
{
    // The fixture's store is new and empty, so there is no saved position to restore and the
    // default placement shows.
    std::unique_ptr<MainWindow> frame(new MainWindow);
    const wxRect screen = wxGetClientDisplayRect();
    const wxRect rect = frame->GetRect();
    // The tolerance of one pixel allows for rounding when the space left over is odd.
    EXPECT_NEAR(screen.x + (screen.width - rect.width) / 2, rect.x, 1);
    EXPECT_NEAR(screen.y + (screen.height - rect.height) / 2, rect.y, 1);
}

}  // namespace
