// The report dialog; its layout partner is dlgReportGUI (gui/dlgReportGUI.cpp).
#include "report/dlgreport.h"

#include <wx/cmndata.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/print.h>

#include "gui/messagebox.h"
#include "report/printdata.h"
#include "report/printout.h"
#include "report/reporttext.h"
#include "resources/resources.h"

dlgReport::dlgReport(wxWindow* parent, VehicleInfo* vehicle, DeviceInfo* device,
                     MeasureResults* results)
    : dlgReportGUI(parent, wxID_ANY, _("Overhaul report"), wxDefaultPosition, wxSize(-1, -1),
                   wxCAPTION | wxSYSTEM_MENU),
      m_vehicle(vehicle),
      m_device(device),
      m_results(results)
{
    SetIcon(resources::Icon("icnMain"));
    // OK is the only standard button here, so the framework would click it for Escape and for
    // a close request, and the results would be written unasked: both go to Abort instead.
    SetEscapeId(wxID_ABORT);
    Bind(wxEVT_CLOSE_WINDOW, &dlgReport::OnCloseRequest, this);

    wxFont boxFont = m_boxCar->GetStaticBox()->GetFont();
    boxFont.SetPointSize(12);
    for (wxStaticBoxSizer* box : {m_boxCar, m_boxEquipment, m_boxOverhaul})
        box->GetStaticBox()->SetFont(boxFont);

    m_labelManualEntry->SetLabel("* " + m_labelManualEntry->GetLabel());

    // Values are shown literally: an "&" in a file or from the tester is no mnemonic.
    m_valueCarManufacturer->SetLabelText(m_vehicle->Fabbrica);
    m_valueCarModel->SetLabelText(m_vehicle->Tipo);
    m_valueCarPlate->SetLabelText(m_vehicle->Targa);
    m_valueCarChassis->SetLabelText(m_vehicle->Telaio);

    m_valueEquipManufacturer->SetLabelText(m_device->Marca);
    m_valueEquipModel->SetLabelText(m_device->Tipo);
    m_valueEquipHomologation->SetLabelText(m_device->NumOmologa);
    m_valueEquipSerial->SetLabelText(m_device->NumSerie);
    m_valueEquipSoftwareVersion->SetLabelText(m_device->NumVersioneSoftware);
    m_valueEquipExpiration->SetLabelText(report::ExpiryDateText(m_device->DataScadenza));

    m_valueBeamHeight->SetLabelText(report::HeightText(m_results->AltezzaAnab));
    m_valueBeamTilt->SetLabelText(report::TiltText(m_results->InclinazioneAnab));
    m_valueBeamType->SetLabelText(report::BeamTypeText(m_results->TipoAnab));

    struct Row {
        const BeamResult& beam;
        wxStaticText* vert;
        wxStaticText* horz;
        wxStaticText* lux;
    };
    const Row rows[] = {
        {m_results->AnabSx, m_valueLowLeftVert, m_valueLowLeftHorz, m_valueLowLeftLux},
        {m_results->AnabDx, m_valueLowRightVert, m_valueLowRightHorz, m_valueLowRightLux},
        {m_results->AbbSx, m_valueHighLeftVert, m_valueHighLeftHorz, m_valueHighLeftLux},
        {m_results->AbbDx, m_valueHighRightVert, m_valueHighRightHorz, m_valueHighRightLux},
    };
    for (const Row& row : rows) {
        row.vert->SetLabelText(GetResultText(row.beam.Vert));
        row.horz->SetLabelText(GetResultText(row.beam.Orizz));
        row.lux->SetLabelText(report::LuxText(row.beam.IllumLux));
    }

    // The note explains the "*" of a verdict; height, type and illuminance take no part.
    for (const Row& row : rows) {
        if (row.vert->GetLabel().EndsWith("*") || row.horz->GetLabel().EndsWith("*")) {
            m_labelManualEntry->Show();
            break;
        }
    }

    // A shown note needs its room; the dialog stays where the layout centred it.
    GetSizer()->Fit(this);
}

wxString dlgReport::GetResultText(const wxString& code)
{
    return report::ResultText(code);
}

void dlgReport::OnBtnOk(wxCommandEvent&)
{
    EndModal(0);
}

void dlgReport::OnBtnPrint(wxCommandEvent&)
{
    // Each print starts from the choices of the last successful one in this run.
    wxPrintData settings;
    if (g_printData)
        settings = *g_printData;
    else
        settings.SetPaperId(wxPAPER_A4);
    wxPrintDialogData dialogData(settings);
    wxPrinter printer(&dialogData);
    Printout printout(_("Overhaul report"), m_device, m_results);

    bool printed = false;
    wxString reason;
    {
        PrintErrorLog errors;
        printed = printer.Print(this, &printout, true);
        reason = errors.Text();
    }
    if (printed) {
        if (g_printData)
            *g_printData = printer.GetPrintDialogData().GetPrintData();
    } else if (wxPrinter::GetLastError() == wxPRINTER_ERROR) {
        // Told in a box, with the framework's reason: a log record would be filtered unseen.
        gui::MessageBox(
            _("There was a problem printing. The printer might hasn't been set correctly."),
            _("Print"), wxOK | wxICON_ERROR, this, reason);
    }
}

void dlgReport::OnBtnAbort(wxCommandEvent&)
{
    AskAbort();
}

void dlgReport::OnCloseRequest(wxCloseEvent&)
{
    AskAbort();
}

void dlgReport::AskAbort()
{
    const int answer = gui::MessageBox(
        _("Are you sure you want to abort the overhaul?\nThe data acquired will be lost!"),
        _("Overhaul abort"), wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION | wxCENTRE);
    if (answer == wxID_YES)
        EndModal(-1);
}
