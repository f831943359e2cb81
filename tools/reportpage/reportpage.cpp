// Draws the one-page overhaul report with sample records into <folder>/report_page.png (memory
// bitmap, 2100 x 2970, one unit a pixel) and prints it through the GTK print dialog (answered
// by PrintDialogDriver) to <folder>/report_page.pdf:
//     reportpage <folder>
// Needs a display (Xvfb in the test run); exits non-zero when a file could not be written.
#include <cstdio>

#include <wx/app.h>
#include <wx/cmndata.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/print.h>

#include "printdialogdriver.h"
#include "report/printout.h"
#include "support/sample_records.h"

namespace {

// The sample with a manual verdict and an irregular high beam, so every part of the page shows.
void Vary(samples::Overhaul& o)
{
    using samples::Beam;
    o.results.AltezzaAnab = "#80";
    o.results.AnabDx = Beam("R", "#R", 'R', 12500);
    o.results.AbbDx = Beam("N", "N", 'R', 48000);
    o.results.AbbSx = Beam("N", "N", 'I', 9000);
}

bool WritePng(Printout& printout, const wxString& path)
{
    wxBitmap bitmap(2100, 2970, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        printout.DrawPage(dc);
    }
    return bitmap.ConvertToImage().SaveFile(path, wxBITMAP_TYPE_PNG);
}

bool WritePdf(Printout& printout, const wxString& path)
{
    wxPrintData data;
    data.SetPaperId(wxPAPER_A4);
    wxPrintDialogData dialogData(data);
    wxPrinter printer(&dialogData);
    if (wxFileExists(path))
        wxRemoveFile(path);
    PrintDialogDriver driver(PrintDialogDriver::Action::ToFile, path);
    if (!printer.Print(nullptr, &printout, true))
        return false;
    for (int i = 0; i < 200 && !wxFileExists(path); ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
    return wxFileExists(path);
}

class ReportPageApp : public wxApp {
public:
    bool OnInit() override
    {
        if (argc != 2) {
            std::fprintf(stderr, "usage: reportpage <output folder>\n");
            return false;
        }
        return true;
    }

    int OnRun() override
    {
        delete wxLog::SetActiveTarget(new wxLogStderr);
        wxInitAllImageHandlers();
        const wxString folder = wxFileName(argv[1], "").GetPath();
        if (!wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL))
            return 1;
        samples::Overhaul o;
        Vary(o);

        int failures = 0;
        for (const char* kind : {"png", "pdf"}) {
            Printout printout(_("Overhaul report"), &o.device, &o.results);
            const wxString path = folder + "/report_page." + kind;
            const bool written = wxString(kind) == "png" ? WritePng(printout, path)
                                                         : WritePdf(printout, path);
            std::printf("%s %s\n", written ? "wrote" : "could not write",
                        static_cast<const char*>(path.utf8_str()));
            failures += written ? 0 : 1;
        }
        return failures == 0 ? 0 : 1;
    }
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(ReportPageApp);

int main(int argc, char** argv)
{
    return wxEntry(argc, argv);
}
