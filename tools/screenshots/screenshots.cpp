// Builds one of the seven windows with sample texts, shows it and saves what the screen shows
// of it as <folder>/<layout>.png:  screenshots <folder> [<layout>]
// Without a layout it runs itself once for each: the screen is read reliably only for the
// first window a process shows. Needs a display (Xvfb in the test run); exits non-zero when a
// picture could not be taken.
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/sstream.h>
#include <wx/utils.h>

#include "gui/dlgAboutGUI.h"
#include "gui/dlgDeviceDataGUI.h"
#include "gui/dlgNotesGUI.h"
#include "gui/dlgReportGUI.h"
#include "gui/dlgSetupGUI.h"
#include "gui/frmMainGUI.h"
#include "gui/frmMeasurementGUI.h"
#include "resources/resources.h"
#include "support/sample_records.h"

namespace {

// Each sample derives from a window's GUI class and fills the inherited controls in its
// constructor, so the window is complete before Capture shows it.
class MainSample : public frmMainGUI {
public:
    MainSample() : frmMainGUI(nullptr, wxID_ANY, _("TAVO_ZEL9") + " Rinda")
    {
        // The columns come first, because SetItem below writes to columns 1 and 2, which must
        // exist by then.
        m_listOverhauls->InsertColumn(0, "Manufacturer", wxLIST_FORMAT_LEFT, 200);
        m_listOverhauls->InsertColumn(1, "Plate", wxLIST_FORMAT_LEFT, 140);
        m_listOverhauls->InsertColumn(2, "Chassis", wxLIST_FORMAT_LEFT, 260);
        const char* rows[][3] = {{"FIAT", "AB123CD", "ZFA18800000123456"},
                                 {"VOLKSWAGEN", "EF456GH", "WVWZZZ1JZXW000001"},
                                 {"PIAGGIO", "X9Y8Z7", "ZAPM45100000012345"}};
        // InsertItem makes the row and sets its column 0; SetItem can only fill the other columns
        // of a row that is already there.
        for (long row = 0; row < 3; ++row) {
            m_listOverhauls->InsertItem(row, rows[row][0]);
            m_listOverhauls->SetItem(row, 1, rows[row][1]);
            m_listOverhauls->SetItem(row, 2, rows[row][2]);
        }
        // Row 2 in grey and row 0 selected put both looks of a row into the picture, beside the
        // plain row 1.
        m_listOverhauls->SetItemTextColour(2, *wxLIGHT_GREY);
        m_listOverhauls->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        SetIcon(resources::Icon("icnMain"));
    }
};

class MeasurementSample : public frmMeasurementGUI {
public:
    MeasurementSample() : frmMeasurementGUI(nullptr)
    {
        // GetTitle is read before SetTitle runs, so the title set by the base class stays as the
        // tail of the new one.
        SetTitle(_("TAVO_ZEL9") + " Rinda: " + GetTitle());
        const samples::Overhaul o;
        // Pairing each control with its text keeps the filling to one loop. The expiry is a
        // literal because the sample's DataScadenza is bare digits, 31122025, without the slashes
        // shown here.
        const std::pair<wxTextCtrl*, wxString> values[] = {
            {m_textManufacturer, o.vehicle.Fabbrica},
            {m_textModel, o.vehicle.Tipo},
            {m_textPlate, o.vehicle.Targa},
            {m_textChassis, o.vehicle.Telaio},
            {m_textOperator, o.results.Operatore},
            {m_textEquipManufacturer, o.device.Marca},
            {m_textEquipModel, o.device.Tipo},
            {m_textHomologation, o.device.NumOmologa},
            {m_textSerial, o.device.NumSerie},
            {m_textSoftwareVersion, o.device.NumVersioneSoftware},
            {m_textExpiration, "31/12/2027"}};
        // ChangeValue sets the text without sending a text event, which SetValue would do, so no
        // change handler runs while the window is being built.
        for (const auto& value : values)
            value.first->ChangeValue(value.second);
        // GetFont hands back a copy, so the new size takes effect only through SetFont. The font
        // of the vehicle box serves all three boxes.
        wxFont boxFont = m_boxVehicle->GetStaticBox()->GetFont();
        boxFont.SetPointSize(12);
        for (wxStaticBoxSizer* box : {m_boxVehicle, m_boxOperator, m_boxEquipment})
            box->GetStaticBox()->SetFont(boxFont);
        SetIcon(resources::Icon("icnMain"));
        // The larger box titles change the space the sizers need, so the controls are placed
        // again. The window itself keeps its size, unlike the dialogs below that call Fit.
        Layout();
    }
};

// Vehicle and equipment texts come from the shared sample records, while expiry, beam values and
// verdicts are literals. A change to the results in the sample therefore does not alter this
// picture.
class ReportSample : public dlgReportGUI {
public:
    ReportSample() : dlgReportGUI(nullptr)
    {
        const samples::Overhaul o;
        const std::pair<wxStaticText*, wxString> values[] = {
            {m_valueCarManufacturer, o.vehicle.Fabbrica},
            {m_valueCarModel, o.vehicle.Tipo},
            {m_valueCarPlate, o.vehicle.Targa},
            {m_valueCarChassis, o.vehicle.Telaio},
            {m_valueEquipManufacturer, o.device.Marca},
            {m_valueEquipModel, o.device.Tipo},
            {m_valueEquipHomologation, o.device.NumOmologa},
            {m_valueEquipSerial, o.device.NumSerie},
            {m_valueEquipSoftwareVersion, o.device.NumVersioneSoftware},
            {m_valueEquipExpiration, "31/12/2027"},
            {m_valueBeamHeight, "650 mm"},
            {m_valueBeamTilt, "1.2 %"},
            {m_valueBeamType, "Asymmetric"},
            {m_valueLowLeftVert, "REGULAR"},
            {m_valueLowLeftHorz, "REGULAR"},
            {m_valueLowLeftLux, "14.2 lux"},
            {m_valueLowRightVert, "IRREGULAR*"},
            {m_valueLowRightHorz, "REGULAR"},
            {m_valueLowRightLux, "13.8 lux"},
            {m_valueHighLeftVert, "UNNECESSARY"},
            {m_valueHighLeftHorz, "REGULAR"},
            {m_valueHighLeftLux, "48.0 lux"},
            {m_valueHighRightVert, "REGULAR"},
            {m_valueHighRightHorz, "REGULAR"},
            {m_valueHighRightLux, "47.5 lux"}};
        // The labels are set before Fit at the end, since a static text's best size depends on
        // what it holds.
        for (const auto& value : values)
            value.first->SetLabel(value.second);
        wxFont boxFont = m_boxCar->GetStaticBox()->GetFont();
        boxFont.SetPointSize(12);
        for (wxStaticBoxSizer* box : {m_boxCar, m_boxEquipment, m_boxOverhaul})
            box->GetStaticBox()->SetFont(boxFont);
        // A sizer gives no room to a hidden control, so the label is shown before Fit measures the
        // dialog.
        m_labelManualEntry->Show();
        SetIcon(resources::Icon("icnMain"));
        GetSizer()->Fit(this);
    }
};

class SetupSample : public dlgSetupGUI {
public:
    SetupSample() : dlgSetupGUI(nullptr)
    {
        // The entries must be in the list before SetSelection, which counts from 0: index 1 picks
        // "italiano".
        m_comboLanguage->Append("English", resources::Bitmap("bmpFlagEN"));
        m_comboLanguage->Append("italiano", resources::Bitmap("bmpFlagIT"));
        m_comboLanguage->SetSelection(1);
        // The gap in the numbers makes index and port differ: index 0 is COM1, but index 1 is
        // COM3.
        for (int port : {1, 3, 4})
            m_choicePort->Append(wxString::Format(_("Serial port COM%d"), port));
        m_choicePort->SetSelection(0);
        m_checkAutoStartOnSingleRev->SetValue(true);
    }
};

class DeviceDataSample : public dlgDeviceDataGUI {
public:
    DeviceDataSample() : dlgDeviceDataGUI(nullptr)
    {
        m_valueManufacturer->SetLabel("TAVO Instruments");
        m_valueModel->SetLabel("ZEL9");
        m_valueSerial->SetLabel("000123");
        m_valueSwVersion->SetLabel("1.04");
        m_valueAddress->SetLabel("001");
        // Fit comes after the last label, or the dialog would keep the size it had with its former
        // texts.
        GetSizer()->Fit(this);
    }
};

class AboutSample : public dlgAboutGUI {
public:
    AboutSample() : dlgAboutGUI(nullptr)
    {
        m_labelVersion->SetLabel("0.6.0");
        m_labelDirProtocol->SetLabel("DIR protocol 1.00");
        m_labelProtocol->SetLabel("Exchange protocol 100 of 02111999");
        m_labelCirculars->SetLabel("Circulars applied: sample text");
        // The compile date is joined to the literal, so this picture can differ between builds of
        // different days though nothing else changed.
        m_labelBuild->SetLabel("Build " __DATE__);
        GetSizer()->Fit(this);
    }
};

class NotesSample : public dlgNotesGUI {
public:
    NotesSample() : dlgNotesGUI(nullptr)
    {
        // Two lines of choices make the label taller, which the Fit below takes into account.
        m_labelChoices->SetLabel("- Low beam, right headlight: vertical aim\n"
                                 "- High beam, left headlight: illuminance");
        m_textNotes->ChangeValue("Vertical aim judged by eye: the screen of the tester was "
                                 "covered.");
        GetSizer()->Fit(this);
    }
};

// Lets the window map and paint itself.
void Settle()
{
    // The rounds add up to at least one second (100 x 10 ms). Events must be handled here, because
    // no main loop runs in this program; Yield(true) returns quietly when a yield is already under
    // way.
    for (int i = 0; i < 100; ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
}

// What the screen shows of the window's rectangle.
bool Capture(wxTopLevelWindow* window, const wxString& path)
{
    window->Move(0, 0);
    window->Show();
    window->Raise();
    // One rectangle in screen coordinates gives both the size of the bitmap and the place to copy
    // from.
    const wxRect rect = window->GetScreenRect();
    // The pointer rests off the window, so no control shows its hover look or tool-tip.
    window->WarpPointer(rect.width + 20, rect.height + 20);
    // The blit copies the screen as it stands, so the window must have been mapped and painted by
    // then.
    Settle();
    wxBitmap bitmap(rect.GetSize(), 24);
    {
        // The block ends the memory DC, which releases the bitmap before ConvertToImage reads it.
        wxMemoryDC memory(bitmap);
        wxScreenDC screen;
        memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    }
    const wxImage image = bitmap.ConvertToImage();
    // A picture of one colour means nothing was drawn.
    bool varied = false;
    // Red and green of every third pixel, across and down, are compared with the top left pixel;
    // the first difference ends both loops.
    for (int y = 0; y < image.GetHeight() && !varied; y += 3)
        for (int x = 0; x < image.GetWidth() && !varied; x += 3)
            varied = image.GetRed(x, y) != image.GetRed(0, 0) ||
                     image.GetGreen(x, y) != image.GetGreen(0, 0);
    window->Hide();
    // Nothing is written when the picture has one colour, so a file from an earlier run stays as
    // it was.
    return varied && image.SaveFile(path, wxBITMAP_TYPE_PNG);
}

// The names serve as command-line argument, file name and lookup key at once. A factory builds its
// window only when called, and the caller owns the result.
const std::vector<std::pair<wxString, std::function<wxTopLevelWindow*()>>>& Layouts()
{
    static const std::vector<std::pair<wxString, std::function<wxTopLevelWindow*()>>> layouts = {
        {"frmMainGUI", [] { return new MainSample; }},
        {"frmMeasurementGUI", [] { return new MeasurementSample; }},
        {"dlgReportGUI", [] { return new ReportSample; }},
        {"dlgSetupGUI", [] { return new SetupSample; }},
        {"dlgDeviceDataGUI", [] { return new DeviceDataSample; }},
        {"dlgAboutGUI", [] { return new AboutSample; }},
        {"dlgNotesGUI", [] { return new NotesSample; }},
    };
    return layouts;
}

// OnInit checks the arguments and OnRun does the whole job in place of the main loop. With a
// layout it takes one picture; without one it starts a child process for each.
class ScreenshotApp : public wxApp {
public:
    bool OnInit() override
    {
        // The program name counts, so 2 means a folder alone and 3 a folder and a layout.
        // Returning false ends the run before OnRun.
        if (argc < 2 || argc > 3) {
            std::fprintf(stderr, "usage: screenshots <output folder> [<layout>]\n");
            return false;
        }
        m_folder = argv[1];
        if (argc == 3)
            m_layout = argv[2];
        return true;
    }

    int OnRun() override
    {
        // SetActiveTarget returns the former target, which the caller must delete. Messages on
        // standard error cannot open a dialog over the window being captured.
        delete wxLog::SetActiveTarget(new wxLogStderr);
        // With wxPATH_MKDIR_FULL missing parents are made too, and a folder that exists already
        // counts as success.
        if (!wxFileName::Mkdir(m_folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL))
            return 1;
        if (m_layout.empty())
            return TakeAll();

        for (const auto& layout : Layouts()) {
            if (layout.first == m_layout)
                return Take(layout.second);
        }
        std::fprintf(stderr, "no layout called %s\n",
                     static_cast<const char*>(m_layout.utf8_str()));
        return 1;
    }

private:
    int TakeAll()
    {
        int failures = 0;
        for (const auto& layout : Layouts()) {
            // The child gets a layout as its third argument, so it goes to Take and starts no
            // further processes. The quotes keep a program path or folder with blanks in one
            // piece.
            const wxString command = wxString::Format("\"%s\" \"%s\" %s", argv[0], m_folder,
                                                      layout.first);
            // A synchronous wxExecute returns the child's exit code, or -1 when it could not
            // start; both count as a failure, and the remaining layouts are still tried.
            if (wxExecute(command, wxEXEC_SYNC) != 0)
                ++failures;
        }
        return failures == 0 ? 0 : 1;
    }

    int Take(const std::function<wxTopLevelWindow*()>& build)
    {
        // Saving as PNG needs its image handler registered first.
        wxInitAllImageHandlers();
        // The main window's geometry goes to a store that lives only in this run.
        wxStringInputStream nothing(wxEmptyString);
        wxConfigBase::Set(new wxFileConfig(nothing));

        const wxString path = m_folder + "/" + m_layout + ".png";
        bool taken = false;
        {
            // The window is destroyed at the end of this block, while the store it may write its
            // geometry to still exists.
            std::unique_ptr<wxTopLevelWindow> window(build());
            taken = Capture(window.get(), path);
        }
        // Set returns the store that was active, which is deleted here; passing null leaves no
        // dangling pointer behind.
        delete wxConfigBase::Set(nullptr);
        if (!taken) {
            std::fprintf(stderr, "could not take %s\n", static_cast<const char*>(path.utf8_str()));
            return 1;
        }
        std::printf("%s\n", static_cast<const char*>(path.utf8_str()));
        return 0;
    }

    // Both are filled by OnInit; an empty m_layout stands for all layouts.
    wxString m_folder;
    wxString m_layout;
};

}  // namespace

// This variant of the macro leaves out main, which is written by hand below.
wxIMPLEMENT_APP_NO_MAIN(ScreenshotApp);

int main(int argc, char** argv)
{
    // The value of OnRun becomes the exit code, which TakeAll in the parent process relies on.
    return wxEntry(argc, argv);
}
