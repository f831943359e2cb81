#pragma once
// The about box (layout partner: gui/dlgAboutGUI): the program's version, the protocols and
// circulars it follows, and what it was built with.

#include "gui/dlgAboutGUI.h"

// "Built with <compiler> <major>.<minor>.<patch> using wxWidgets ver. <x.y.z> (UNICODE)": the
// compiler and framework of this build; never translated.
wxString BuildLine();

class dlgAbout : public dlgAboutGUI {
public:
    explicit dlgAbout(wxWindow* parent);
    ~dlgAbout() override;

protected:
    // Fills the five information labels and fits the box to them.
    void OnInit(wxInitDialogEvent& event) override;
    // Ends the box with -1.
    void OnBtnClose(wxCommandEvent& event) override;

private:
    // Escape closes the box as its close box does.
    void OnCharHook(wxKeyEvent& event);
};
