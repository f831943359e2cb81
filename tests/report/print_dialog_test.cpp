// Print in the report dialog: the GTK print dialog opens over the modal report; cancelling it
// prints nothing, and printing to a PDF file gives the page the memory rendering shows.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include <wx/app.h>
#include <wx/cmndata.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/arrstr.h>
#include <wx/utils.h>

#include "printdialogdriver.h"
#include "report/printdata.h"
#include "support/box_expect.h"
#include "support/report_dialog.h"
#include "support/test_support.h"
#include "tests/report/page_render.h"

using namespace report_testing;
using testing_support::Click;
using testing_support::ReportDialog;
using testing_support::RunModal;

namespace {

// The print settings of the run, as the main window keeps them.
class PrintFromReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxInitAllImageHandlers();
        g_printData = new wxPrintData;
        g_printData->SetPaperId(wxPAPER_A4);
    }
    void TearDown() override
    {
        delete g_printData;
        g_printData = nullptr;
    }
};

TEST_F(PrintFromReport, CancelledPrintDialogPrintsNothingAndTheReportStaysOpen)
{
    Overhaul o;
    ReportDialog dialog(o);
    testing_support::TempDir dir;
    bool stillModal = false;
    bool sawDialog = false;
    RunModal(dialog, [&] {
        PrintDialogDriver driver(PrintDialogDriver::Action::Cancel);
        Click(dialog.m_btnPrint);
        sawDialog = driver.SawDialog() && driver.Answered();
        stillModal = dialog.IsModal() && dialog.IsShown();
    });
    EXPECT_TRUE(sawDialog) << "the GTK print dialog did not open";
    EXPECT_TRUE(stillModal);
    EXPECT_FALSE(PrintDialogShown());
    EXPECT_EQ(wxPAPER_A4, g_printData->GetPaperId());
    EXPECT_TRUE(g_printData->GetPrinterName().empty()) << "a cancelled print keeps the settings";
}

// Answers message boxes and lets every other modal dialog show for real (GTK's print dialog is
// one too, so wxTEST_DIALOG would answer it instead). Without an expectation any box is a failure.
class BoxesOnly : public wxModalDialogHook {
public:
    BoxesOnly() { Register(); }
    explicit BoxesOnly(const app_testing::ExpectBox& box) : m_box(box) { Register(); }
    ~BoxesOnly() override { Unregister(); }
    int Shown() const { return m_shown; }
    const wxString& Extended() const { return m_extended; }

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        if (!box)
            return wxID_NONE;
        ++m_shown;
        m_extended = box->GetExtendedMessage();
        if (!m_box) {
            ADD_FAILURE() << "unexpected box \"" << box->GetMessage() << "\": " << m_extended;
            return wxID_OK;
        }
        return static_cast<const wxModalExpectation&>(*m_box).Invoke(dialog);
    }
    void Exit(wxDialog*) override {}

private:
    std::optional<app_testing::ExpectBox> m_box;
    int m_shown = 0;
    wxString m_extended;
};

// Presses Print in the modal report and answers GTK's dialog with "Print to File" into pdf;
// true once the file is there. stillModal: whether the report stayed open meanwhile.
bool PrintToPdf(Overhaul& o, const wxString& pdf, bool* stillModal = nullptr)
{
    ReportDialog dialog(o);
    RunModal(dialog, [&] {
        BoxesOnly noBox;
        PrintDialogDriver driver(PrintDialogDriver::Action::ToFile, pdf);
        Click(dialog.m_btnPrint);
        EXPECT_TRUE(driver.Answered());
        if (stillModal)
            *stillModal = dialog.IsModal();
    });
    // GTK finishes the file from the event loop: wait for the trailer cairo writes last.
    const auto complete = [&] {
        const std::string bytes = testing_support::ReadBytes(pdf);
        return bytes.size() > 6 && bytes.find("%%EOF", bytes.size() - 8) != std::string::npos;
    };
    for (int i = 0; i < 300 && !complete(); ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
    return complete();
}

TEST_F(PrintFromReport, PrintToPdfShowsThePage)
{
    Overhaul o;
    o.results.AbbSx.Vert = "#I";
    testing_support::TempDir dir;
    const wxString pdf = dir.File("report.pdf");
    bool stillModal = false;
    ASSERT_TRUE(PrintToPdf(o, pdf, &stillModal));
    EXPECT_TRUE(stillModal);
    // The next print starts from the printer just chosen.
    EXPECT_EQ("Print to File", g_printData->GetPrinterName());

    // At 254 dots per inch one pixel of the A4 page is one unit: 2100 x 2970.
    const wxString prefix = dir.File("page");
    wxArrayString output, errors;
    const long rc = wxExecute(wxString::Format("pdftoppm -r 254 -png -singlefile -f 1 -l 1 "
                                               "\"%s\" \"%s\"", pdf, prefix),
                              output, errors, wxEXEC_SYNC);
    ASSERT_EQ(0, rc) << "pdftoppm (poppler-utils) failed";
    wxImage printed(prefix + ".png", wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(printed.IsOk());
    EXPECT_NEAR(2100, printed.GetWidth(), 2);
    EXPECT_NEAR(2970, printed.GetHeight(), 2);

    const wxImage drawn = RenderPage(o);
    // The blue bar.
    for (int x : {150, 1000, 1950})
        EXPECT_TRUE(Near(At(printed, x, 454), kReportBlue, 12))
            << x << ": " << Describe(At(printed, x, 454));
    EXPECT_TRUE(Near(At(printed, 1000, 440), *wxWHITE, 12));
    // The four head rows where the memory rendering has them.
    const int low = NextTableTop(drawn, 615, 1010);
    const int high = NextTableTop(drawn, 615, low + 306);
    ASSERT_GT(low, 0);
    ASSERT_GT(high, 0);
    for (int top : {low, high}) {
        for (int x0 : {515, 1205}) {
            EXPECT_TRUE(Near(At(printed, x0 + 100, top + 25), kTableFill, 12))
                << x0 << "," << top << ": " << Describe(At(printed, x0 + 100, top + 25));
            EXPECT_TRUE(Near(At(printed, x0 + 300, top + 75), *wxWHITE, 12));
        }
    }
    // The title's underline as thin on paper as on screen: nothing between it and the next line.
    EXPECT_GT(Ink(drawn, wxRect(175, 1010, 500, 70)), 0);
    const int below = 1060;
    EXPECT_EQ(0, Ink(drawn, wxRect(175, below, 500, 28)));
    EXPECT_EQ(0, Ink(printed, wxRect(175, below, 500, 28)));

    // The footnote under the high-beam tables only, and the red overall result.
    EXPECT_EQ(0, Ink(printed, wxRect(1300, low + 310, 595, 40)));
    EXPECT_GT(Ink(printed, wxRect(1300, high + 308, 595, 40)), 50);
    EXPECT_GT(Count(printed, wxRect(1000, high + 380, 600, 55), *wxRED, 60), 50);
}

// The printed file keeps the page's words as text (searchable, sharp on any printer), not as one
// picture of the whole sheet.
TEST_F(PrintFromReport, PrintedPdfHoldsThePageWordsAsText)
{
    Overhaul o;
    o.results.AnabSx.Orizz = "#R";
    testing_support::TempDir dir;
    const wxString pdf = dir.File("report.pdf");
    ASSERT_TRUE(PrintToPdf(o, pdf));

    wxArrayString lines, errors;
    ASSERT_EQ(0, wxExecute(wxString::Format("pdftotext -enc UTF-8 \"%s\" -", pdf), lines, errors,
                           wxEXEC_SYNC))
        << "pdftotext (poppler-utils) failed";
    wxString text;
    for (const wxString& line : lines)
        text << line << "\n";
    for (const char* words :
         {"Esempio Strumenti", "TEST EQUIPMENT IDENTIFICATION DATA:", "Homologation number:",
          "OM12345", "DETAIL - TEST RESULTS", "LOW BEAM", "OPERATING HEIGHT:", "80 cm",
          "HIGH BEAM", "12000 lux/1m", "REGULAR*", "data is entered manually", "OVERALL RESULT:",
          "Mario Rossi", "www.example.org", "Page 1"})
        EXPECT_TRUE(text.Contains(words)) << "\"" << words << "\" is not text in the PDF:\n" << text;
}

// One word of a PDF page and its box in page units (pdftotext -bbox gives points).
struct Word {
    wxString text;
    double left, top, right, bottom;
};

std::vector<Word> PdfWords(const wxString& pdf)
{
    wxArrayString lines, errors;
    std::vector<Word> words;
    if (wxExecute(wxString::Format("pdftotext -bbox -enc UTF-8 \"%s\" -", pdf), lines, errors,
                  wxEXEC_SYNC) != 0)
        return words;
    const double unit = 2100.0 / 595.276;  // A4 is 595.276 points wide
    for (const wxString& line : lines) {
        double box[4];
        const char* const names[] = {"xMin=\"", "yMin=\"", "xMax=\"", "yMax=\""};
        bool ok = line.Contains("<word ");
        for (int i = 0; ok && i < 4; ++i) {
            const int at = line.Find(names[i]);
            ok = at != wxNOT_FOUND && line.Mid(at + 6).BeforeFirst('"').ToCDouble(&box[i]);
        }
        if (ok)
            words.push_back({line.AfterFirst('>').BeforeLast('<'), box[0] * unit, box[1] * unit,
                             box[2] * unit, box[3] * unit});
    }
    return words;
}

// On paper too, in every shipped language, each word of a verdict in a result table lies inside
// the verdict column of its table (x 450 to 690 of the table).
TEST_F(PrintFromReport, PrintedVerdictsStayInsideTheirCellsInEveryLanguage)
{
    Overhaul o;
    o.results.AnabDx = Beam("#", "#I", 'N', 40000);
    o.results.AnabSx = Beam("N", "#R", 'I', 40000);
    o.results.AbbDx = Beam("I", "R", 'N', 40000);
    o.results.AbbSx = Beam("#", "N", 'R', 40000);
    for (const wxString& language : ShippedLanguages()) {
        SCOPED_TRACE(language);
        Catalog catalog(language);
        ASSERT_TRUE(catalog.Loaded()) << "the catalog was not built";
        wxArrayString verdictWords;
        for (const wxString& text : {_("REGULAR"), _("IRREGULAR"), _("UNNECESSARY")}) {
            for (const wxString& word : wxSplit(text, ' ')) {
                verdictWords.Add(word);
                verdictWords.Add(word + "*");
            }
        }
        const wxImage drawn = RenderPage(o);
        const int low = NextTableTop(drawn, 615, 1010);
        const int high = NextTableTop(drawn, 615, low + 306);
        ASSERT_GT(high, 0);

        // Each language as a fresh run: the last print's settings would name the last file.
        *g_printData = wxPrintData();
        g_printData->SetPaperId(wxPAPER_A4);
        testing_support::TempDir dir;
        const wxString pdf = dir.File("report.pdf");
        ASSERT_TRUE(PrintToPdf(o, pdf));
        int checked = 0;
        for (const Word& w : PdfWords(pdf)) {
            const double middle = (w.top + w.bottom) / 2;
            const bool inTable = (middle > low + 50 && middle < low + 305) ||
                                 (middle > high + 50 && middle < high + 305);
            if (!inTable || verdictWords.Index(w.text) == wxNOT_FOUND)
                continue;
            ++checked;
            const bool rightTable = w.left >= 515 + 450 && w.right <= 515 + 690;
            const bool leftTable = w.left >= 1205 + 450 && w.right <= 1205 + 690;
            EXPECT_TRUE(rightTable || leftTable)
                << "\"" << w.text << "\" from x " << w.left << " to " << w.right;
        }
        EXPECT_GE(checked, 12);
    }
}

// The program's log level, under which error records are not shown.
class FatalOnlyLog {
public:
    FatalOnlyLog() : m_level(wxLog::GetLogLevel()) { wxLog::SetLogLevel(wxLOG_FatalError); }
    ~FatalOnlyLog() { wxLog::SetLogLevel(m_level); }

private:
    wxLogLevel m_level;
};

// A print that fails (GTK cannot create the file) is told in a box over the report, with the
// framework's reason; the print settings stay as they were and the report stays open.
TEST_F(PrintFromReport, FailedPrintIsToldAndKeepsTheSettings)
{
    FatalOnlyLog programLevel;
    wxLog* const programLog = wxLog::GetActiveTarget();
    Overhaul o;
    ReportDialog dialog(o);
    testing_support::TempDir dir;
    const wxString pdf = dir.File("no such folder/report.pdf");
    int boxes = 0;
    wxString reason;
    bool stillModal = false;
    RunModal(dialog, [&] {
        BoxesOnly box(app_testing::ExpectBox(
                          "There was a problem printing. The printer might hasn't been set "
                          "correctly.",
                          "Print", app_testing::kErrorBox)
                          .Owner(&dialog));
        PrintDialogDriver driver(PrintDialogDriver::Action::ToFile, pdf);
        Click(dialog.m_btnPrint);
        EXPECT_TRUE(driver.Answered());
        boxes = box.Shown();
        reason = box.Extended();
        stillModal = dialog.IsModal();
    });
    EXPECT_EQ(1, boxes);
    EXPECT_TRUE(reason.StartsWith("Error while printing")) << reason;
    EXPECT_TRUE(stillModal);
    EXPECT_FALSE(wxFileExists(pdf));
    EXPECT_EQ(wxPAPER_A4, g_printData->GetPaperId());
    EXPECT_TRUE(g_printData->GetPrinterName().empty()) << "a failed print keeps the settings";
    EXPECT_EQ(wxLOG_FatalError, wxLog::GetLogLevel());
    EXPECT_EQ(programLog, wxLog::GetActiveTarget());
}

}  // namespace
