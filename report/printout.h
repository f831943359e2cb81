#pragma once
// The one-page overhaul report: the printout the report dialog's Print hands to the printer,
// and the drawing helpers of its page. The page is drawn in logical units over 2100 x 2970
// (on A4 one unit is 0.1 mm) from the paper's top-left corner, so drawing it onto a memory
// bitmap of that size gives the page at one unit a pixel.

#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/log.h>
#include <wx/print.h>

#include "measurement/records.h"
#include "resources/resources.h"

// The report's blue: the header bar and the footer's lower rule.
extern const wxColour g_reportColour;

class Printout : public wxPrintout {
public:
    // The records are not owned; they must outlive the printout.
    Printout(const wxString& title, DeviceInfo* device, MeasureResults* results);
    ~Printout() override = default;

    bool OnBeginDocument(int startPage, int endPage) override;
    bool HasPage(int page) override;
    bool OnPrintPage(int page) override;
    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;

    // The whole page: header, tester data, both beam blocks, overall result, times, footer.
    void DrawPage(wxDC& dc);
    // The maker block, the header picture, the blue bar and the rule below it.
    void DrawPageHeader(wxDC& dc);
    // One result table with its top-left corner at `corner`; right: the right-hand headlight.
    wxSize DrawResultTable(wxDC& dc, const wxPoint& corner, const BeamResult& beam, bool right);

    // ddmmyyyy to dd/mm/yyyy and hhmmss to hh.mm.ss; pieces past a short text's end are empty.
    static wxString FormatDate(const wxString& date);
    static wxString FormatTime(const wxString& time);
    static wxString GetHeightText(const wxString& height);
    // As the dialog's verdict text; a code with the manual mark also sets m_manualEntry.
    wxString GetResultText(const wxString& code);
    static wxString GetBeamTypeText(const wxString& code);

protected:
    DeviceInfo* m_device;
    MeasureResults* m_results;
    // Set by GetResultText for a manually entered verdict; cleared before each beam block.
    bool m_manualEntry = false;
    // The compiled-in pictures of the page.
    resources::Data m_headerPicture;
    resources::Data m_lowBeamPicture;
    resources::Data m_highBeamPicture;
};

// Draws text with its top-left corner at (x, y), or with y as its baseline; returns its extent.
wxSize DrawString(wxDC& dc, const wxString& text, int x, int y, bool baseline = false);

// Draws an XPM picture as large as fits the box, in proportion, centred; an XPM that does not
// decode draws nothing.
void DrawPicture(wxDC& dc, const resources::Data& xpm, const wxRect& box);

// The footer: two rules, the two web addresses and the page label on the lower rule.
void DrawPageFooter(wxDC& dc, int page);

// Where the page label of the given extent stands on the footer's lower rule (white box).
wxRect PageLabelBox(const wxSize& label);

// False when any beam has the verdict letter 'I' in an aim verdict, or 'I' as its illuminance
// verdict: the rule of the results file's verdict.
bool IsOverallRegular(const MeasureResults& results);

// While it lives, the error records of the program and the framework are kept here instead of
// reaching the program's log, whose level hides them: a failed print gives its reason that way.
class PrintErrorLog : public wxLog {
public:
    PrintErrorLog();
    ~PrintErrorLog() override;
    // The error records so far, one a line.
    wxString Text() const { return m_text; }

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) override;

private:
    wxLog* m_previous;
    wxLogLevel m_previousLevel;
    wxString m_text;
};
