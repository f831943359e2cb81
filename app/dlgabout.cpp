/*
 * Shows fixed facts about the program and its build in a modal box. The constructor creates the
 * window and hooks the keyboard; the labels get their text later, in OnInit, when the dialog is
 * initialised. The box ends through the button handler, or through a close request when Escape is
 * pressed.
 */
#include "app/dlgabout.h"

#include <wx/version.h>

// The program's version is the build's project version (CMakeLists.txt), passed in by app/.
#ifndef TAVO_VERSION_MAJOR
#error "TAVO_VERSION_MAJOR, _MINOR and _PATCH come from the project version"
#endif

namespace {

constexpr int kDirProtocol[3] = {0, 0, 7};
// The exchange protocol's own name and date, as acceptance files declare it: not translated.
const char* const kProtocolName = "TAVONet v1.00";
const char* const kProtocolDate = "02/11/1999";

}  // namespace

wxString BuildLine()
{
#if defined(__clang__)
    // Clang defines __GNUC__ as well, so it must be tested first or it would be reported as g++.
    const char* const compiler = "clang++";
    const int version[3] = {__clang_major__, __clang_minor__, __clang_patchlevel__};
#elif defined(__GNUC__)
    const char* const compiler = "g++";
    const int version[3] = {__GNUC__, __GNUC_MINOR__, __GNUC_PATCHLEVEL__};
#else
#error "name the compiler and its version numbers here"
#endif
    wxString line = "Built";
    line << " with " << compiler << " " << wxString::Format("%d", version[0]) << "."
         << wxString::Format("%d", version[1]) << "." << wxString::Format("%d", version[2])
         << " using " << "wxWidgets ver. " << wxVERSION_NUM_DOT_STRING << " (UNICODE)";
    return line;
}

dlgAbout::dlgAbout(wxWindow* parent)
    : dlgAboutGUI(parent, wxID_ANY, _("About..."), wxDefaultPosition, wxDefaultSize,
                  wxDEFAULT_DIALOG_STYLE)
{
    // With neither a Cancel nor an OK button, the framework gives Escape no meaning here.
    Bind(wxEVT_CHAR_HOOK, &dlgAbout::OnCharHook, this);
}

dlgAbout::~dlgAbout() = default;

void dlgAbout::OnInit(wxInitDialogEvent&)
{
    m_labelVersion->SetLabel(wxString::Format(_("Version %d.%d.%d"), TAVO_VERSION_MAJOR,
                                              TAVO_VERSION_MINOR, TAVO_VERSION_PATCH));
    m_labelDirProtocol->SetLabel(wxString::Format(_("Protocol DIR ver. %d.%d.%d"),
                                                  kDirProtocol[0], kDirProtocol[1],
                                                  kDirProtocol[2]));
    m_labelProtocol->SetLabel(wxString::Format(_("Protocol %s (%s)"), kProtocolName,
                                               kProtocolDate));
    m_labelCirculars->SetLabel(_("Circular Prot. 1690/404, July 3rd, 2002\n"
                                 "Circular Prot. 1139/404, May 27th, 2003\n"
                                 "Circular Prot. 2344/404 Annex 1, October 6th, 2003"));
    m_labelBuild->SetLabel(BuildLine());

    m_sizerNotice->Layout();
    // The labels must have their final text by now, since Fit sizes the window from what the
    // sizers measure.
    GetSizer()->Fit(this);
}

void dlgAbout::OnBtnClose(wxCommandEvent&)
{
    // EndModal is valid only while the box runs under ShowModal, which then returns this value.
    EndModal(-1);
}

void dlgAbout::OnCharHook(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_ESCAPE)
        Close();
    else
        event.Skip();
}
