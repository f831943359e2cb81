#pragma once
// The report dialog (layout: dlgReportGUI): the operator reviews one overhaul's results before
// anything is written. ShowModal gives 0 when they are accepted, -1 when the overhaul is
// abandoned; Print prints the one-page report and leaves the dialog open.

#include "gui/dlgReportGUI.h"
#include "measurement/records.h"

class dlgReport : public dlgReportGUI {
public:
    // The records belong to the caller and must outlive the dialog unchanged.
    dlgReport(wxWindow* parent, VehicleInfo* vehicle, DeviceInfo* device,
              MeasureResults* results);
    ~dlgReport() override = default;

    // Verdict code to its display text ("#R" reads "REGULAR*").
    static wxString GetResultText(const wxString& code);

protected:
    void OnBtnOk(wxCommandEvent& event) override;
    void OnBtnPrint(wxCommandEvent& event) override;
    void OnBtnAbort(wxCommandEvent& event) override;

    // A close request asks Abort's question: only a confirmed Abort leaves without writing.
    void OnCloseRequest(wxCloseEvent& event);
    // Abort's question; ends the dialog with -1 on Yes.
    void AskAbort();

    VehicleInfo* m_vehicle;
    DeviceInfo* m_device;
    MeasureResults* m_results;
};
