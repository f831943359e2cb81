/*
 * Builds the main window as one panel that fills the frame, with the pending list taking the spare
 * height, and a tool bar that the frame manages outside the sizers. The window is first fitted and
 * centred, then any geometry saved from an earlier run is restored over that. Events are connected
 * last and lead to virtual methods, so overrides in a derived class receive them.
 */
#include "gui/frmMainGUI.h"

#include <wx/persist.h>
#include <wx/persist/toplevel.h>

#include "gui/bitmap_resources.h"

frmMainGUI::frmMainGUI(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                       const wxSize& size, long style)
    : wxFrame(parent, id, title, pos, size, style)
{
    EnsureBitmapResources();

    m_sizerRoot = new wxBoxSizer(wxVERTICAL);
    this->SetSizer(m_sizerRoot);

    m_panelMain = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    // Proportion 1 with wxEXPAND makes the panel follow the frame in both directions.
    m_sizerRoot->Add(m_panelMain, 1, wxEXPAND, 5);

    m_sizerPanel = new wxBoxSizer(wxVERTICAL);
    m_panelMain->SetSizer(m_sizerPanel);

    m_lineTop = new wxStaticLine(m_panelMain, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxLI_HORIZONTAL);
    m_sizerPanel->Add(m_lineTop, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

    m_labelPending = new wxStaticText(m_panelMain, wxID_ANY, _("Pending overhauls:"),
                                      wxDefaultPosition, wxDefaultSize, 0);
    m_labelPending->SetFont(wxFont(14, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL,
                                   wxFONTWEIGHT_NORMAL, false, wxT("Arial")));
    m_sizerPanel->Add(m_labelPending, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);

    // No columns are added here, and a report list shows no rows until it has some, so a derived
    // class must insert them before the items. At most one row can be selected.
    m_listOverhauls = new wxListCtrl(m_panelMain, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                     wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES);
    m_listOverhauls->SetFont(wxFont(14, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL,
                                    wxFONTWEIGHT_NORMAL, false, wxT("Arial")));
    m_sizerPanel->Add(m_listOverhauls, 1, wxEXPAND | wxALL, 5);

    m_sizerButtons = new wxBoxSizer(wxHORIZONTAL);
    m_sizerPanel->Add(m_sizerButtons, 0, wxEXPAND, 5);

    // An empty stretching item takes all the spare width and so pushes Execute to the right edge.
    m_sizerButtons->Add(0, 0, 1, wxEXPAND, 5);

    // The size is in dialog units, which scale with the panel's font: x times the average
    // character width over 4, y times the height over 8. With characters of 8 by 16 pixels, 90 by
    // 36 becomes 180 by 72. The larger font set below does not change that conversion.
    m_btnExec = new wxButton(m_panelMain, ID_EXECUTE, _("Execute"), wxDefaultPosition,
                             wxDLG_UNIT(m_panelMain, wxSize(90, 36)), 0);
    m_btnExec->SetDefault();
    m_btnExec->SetFont(wxFont(14, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD,
                              false, wxT("Arial")));
    m_btnExec->SetToolTip(_("Execute the selected overhaul"));
    // Right-aligned by the spacer before it (a horizontal sizer ignores horizontal alignment).
    m_sizerButtons->Add(m_btnExec, 0, wxALL, 10);

    // CreateToolBar attaches the bar to the frame, which keeps its area out of the client area, so
    // it is not added to a sizer.
    m_toolbar = this->CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT | wxTB_TEXT | wxTB_HORZ_LAYOUT,
                                    wxID_ANY, wxT("toolbar"));
    m_toolbar->SetToolBitmapSize(wxSize(-1, -1));
    m_toolbar->SetToolSeparation(0);
    m_toolbar->AddTool(ID_PREFERENCES, _("Preferences"), BundleBitmap(wxT("setup")), wxNullBitmap,
                       wxITEM_NORMAL, wxEmptyString, _("Setup program preferences"), NULL);
    m_toolbar->AddSeparator();
    m_toolbar->AddTool(ID_ABOUT, _("About"), BundleBitmap(wxT("info")), wxNullBitmap,
                       wxITEM_NORMAL, wxEmptyString, _("About the program"), NULL);
    // Tools added do not take effect until Realize, so it follows the last AddTool.
    m_toolbar->Realize();

    // The persistence code below saves and looks up the geometry under this name, so it must be
    // set first; changing it orphans what users have stored.
    this->SetName(wxT("frmMainGUI"));
    this->SetMinClientSize(wxSize(560, 400));
    this->SetSize(wxDLG_UNIT(this, wxSize(720, 500)));
    m_sizerRoot->Fit(this);
    this->Centre(wxBOTH);

    // A window may be registered only once, hence the Find. This runs after Fit and Centre, which
    // would otherwise overwrite the restored size and position; with nothing saved, theirs remain.
    if (!wxPersistenceManager::Get().Find(this))
        wxPersistenceManager::Get().RegisterAndRestore(this);
    else
        wxPersistenceManager::Get().Restore(this);

    // Size events handled before this point, during the layout above, do not reach OnSize.
    this->Connect(wxEVT_SIZE, wxSizeEventHandler(frmMainGUI::OnSize), NULL, this);
    m_listOverhauls->Connect(wxEVT_LIST_ITEM_DESELECTED,
                             wxListEventHandler(frmMainGUI::OnListItemDeselected), NULL, this);
    m_listOverhauls->Connect(wxEVT_LIST_ITEM_SELECTED,
                             wxListEventHandler(frmMainGUI::OnListItemSelected), NULL, this);
    m_btnExec->Connect(wxEVT_BUTTON, wxCommandEventHandler(frmMainGUI::OnBtnExec), NULL, this);
    // Tool events travel up from the bar to the frame as command events, so they are caught here
    // by id. Both tools share one handler, which has to tell them apart by the event's id.
    this->Connect(ID_PREFERENCES, wxEVT_TOOL, wxCommandEventHandler(frmMainGUI::OnToolButton),
                  NULL, this);
    this->Connect(ID_ABOUT, wxEVT_TOOL, wxCommandEventHandler(frmMainGUI::OnToolButton), NULL,
                  this);
}

// The derived part is already gone here, so a late event could reach only the base handlers; the
// connections are removed while the list and the button still exist.
frmMainGUI::~frmMainGUI()
{
    this->Disconnect(wxEVT_SIZE, wxSizeEventHandler(frmMainGUI::OnSize), NULL, this);
    m_listOverhauls->Disconnect(wxEVT_LIST_ITEM_DESELECTED,
                                wxListEventHandler(frmMainGUI::OnListItemDeselected), NULL, this);
    m_listOverhauls->Disconnect(wxEVT_LIST_ITEM_SELECTED,
                                wxListEventHandler(frmMainGUI::OnListItemSelected), NULL, this);
    m_btnExec->Disconnect(wxEVT_BUTTON, wxCommandEventHandler(frmMainGUI::OnBtnExec), NULL, this);
    this->Disconnect(ID_PREFERENCES, wxEVT_TOOL,
                     wxCommandEventHandler(frmMainGUI::OnToolButton), NULL, this);
    this->Disconnect(ID_ABOUT, wxEVT_TOOL, wxCommandEventHandler(frmMainGUI::OnToolButton), NULL,
                     this);
}
