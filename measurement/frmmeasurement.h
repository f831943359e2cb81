#pragma once
// The window that runs one overhaul with the headlight tester (layout: frmMeasurementGUI):
// identify the tester, start the overhaul, poll for the results, have them confirmed in the
// report dialog and write the results file. The work itself is done by the overhaul steps of
// measurement/overhaul.h; this class shows their failures and keeps the state of one overhaul.
// It tells its parent how the overhaul ended with a wxEndMeasureEvent and destroys itself.

#include <cstdint>
#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/textfile.h>
#include <wx/timer.h>

#include "gui/frmMeasurementGUI.h"
#include "measurement/overhaul.h"
#include "measurement/records.h"

class TesterProtocol;
class wxWindowDisabler;

class frmMeasurement : public frmMeasurementGUI {
public:
    frmMeasurement(wxWindow* parent, const wxFileName& accFile, unsigned char comPort,
                   unsigned char address);
    ~frmMeasurement() override;

    // 0, or -1 port not opened, -2 no answer to "ID", -3 protocol version, -4 no
    // identification record, -5 the values shared with the tester cannot be read, -6 expiry
    // date. The window has shown its own message; the caller destroys it.
    int Init();
    // What StartOverhaul returns besides the tester's digit (0 started, 1 to 9 refused).
    enum StartResult {
        START_MALFORMED_ANSWER = -4,  // the answer is no "ER<digit>"; "AB" was sent
        START_UNSAFE_RECORD = -8,     // a text of the record ends in a backslash; nothing sent
        START_NO_LINK = -100,         // no tester link; nothing sent
        START_LINK_FAILURE = -200,    // less the link's result code (-202 time-out, ... -207):
                                      // the exchange failed; "AB" was sent when the frame went
    };
    // Sends "ST" with the vehicle data. A failure where the tester may have started all the
    // same sends "AB", so that it does not go on measuring for nobody.
    int StartOverhaul();
    // The message for a result of StartOverhaul other than 0 (translated).
    wxString StartFailureText(int result) const;
    // Arms the first poll; -100 without a link or without a start the tester accepted.
    int StartPolling();

    bool ShowReport(VehicleInfo* vehicle, DeviceInfo* device, MeasureResults* results);
    bool ParseResults(const wxString& record, MeasureResults* results);
    bool CompilaRevisione(VehicleInfo* vehicle, DeviceInfo* device, MeasureResults* results);
    void WriteFAR(wxTextFile& buffer, const DeviceInfo* device, const MeasureResults* results);
    int WriteFAR_Tessa(wxTextFile& buffer, const VehicleInfo* vehicle, const DeviceInfo* device,
                       const MeasureResults* results, const wxString& note);

    // The folder of the key files ("keys" beside the executable unless set).
    void SetKeyFolder(const wxString& folder) { m_keyFolder = folder; }

    // The wait before each poll of the tester: a second in the program. The setter is for
    // tests only, so that an overhaul in a test takes milliseconds.
    static int PollIntervalMs() { return s_pollIntervalMs; }
    static void SetPollIntervalForTests(int ms) { s_pollIntervalMs = ms; }

protected:
    void ComputeOverhaulIV();
    void OnShow(wxShowEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnTextSetFocus(wxFocusEvent& event) override;
    void OnBtnAbort(wxCommandEvent& event) override;
    void OnClose(wxCloseEvent& event);

    // Abort's question; Yes tells the tester and ends the overhaul.
    void AskAbort();
    // Asks the window manager to make the shown window the active one (it has the keyboard).
    void TakeKeyboard();
    // Tells the tester to stop ("AB", its answer ignored) and ends the overhaul as aborted.
    void AbortAtTester();

    // Tells the parent the outcome and schedules the window's destruction.
    void EndOverhaul(int outcome);
    void DeleteTester();

    wxWindow* m_parentWindow;
    wxFileName m_accFile;
    uint8_t m_comPort;
    uint8_t m_address;
    wxWindowDisabler* m_disabler = nullptr;
    TesterProtocol* m_tester = nullptr;
    DeviceInfo m_device;
    VehicleInfo m_vehicle;
    MeasureResults m_results;
    wxDateTime m_startTime;
    wxString m_operator;
    wxTimer m_pollTimer;
    uint8_t m_overhaulIV[16] = {};
    wxArrayString m_notes;
    bool m_secondGeneration = false;
    // Set while a poll's answer or Abort's question is being handled: that step ends the overhaul
    // or lets it go on, so a close request meanwhile must not end it a second time.
    bool m_deciding = false;
    bool m_ended = false;

    wxString m_keyFolder;
    overhaul::TesterKeys m_keys;

    static int s_pollIntervalMs;
};
