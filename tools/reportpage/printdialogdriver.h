#pragma once
// Answers the GTK print dialog from inside its own modal loop, for tests and the report-page
// tool that must print without a person at the screen. Start one before wxPrinter::Print; it
// polls for the dialog on a timer and stops once it has answered.

#include <wx/string.h>
#include <wx/timer.h>

class PrintDialogDriver : public wxTimer {
public:
    // Cancel: press Cancel. ToFile: choose GTK's "Print to File" with the PDF path and press
    // Print once that printer is selected (Cancel when it is not listed within 30 s).
    enum class Action { Cancel, ToFile };

    PrintDialogDriver(Action action, const wxString& pdfPath = wxString());
    ~PrintDialogDriver() override;

    // True once a print dialog was seen (whatever happened next); false when none appeared.
    bool SawDialog() const { return m_sawDialog; }
    // True once it answered the dialog.
    bool Answered() const { return m_answered; }

    void Notify() override;

private:
    Action m_action;
    wxString m_pdfPath;
    bool m_sawDialog = false;
    bool m_settingsGiven = false;
    bool m_answered = false;
    int m_polls = 0;
};

// True when the GTK print dialog is on screen now.
bool PrintDialogShown();
