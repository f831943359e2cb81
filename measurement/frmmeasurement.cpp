/*
 * Runs one overhaul as a chain of steps that depend on each other. Init opens the link and
 * identifies the tester, StartOverhaul records the accepted start and computes the vector, and
 * StartPolling arms a one-shot timer. From then on OnTimer drives everything: it asks for the
 * results, re-arms itself while the tester is measuring, and otherwise passes through the report
 * and the file writing to EndOverhaul. Abort and close requests can arrive between and during
 * these steps, so m_deciding and m_ended decide which of them may still end the overhaul.
 */
#include "measurement/frmmeasurement.h"

#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "gui/caret.h"
#include "gui/messagebox.h"
#include "measurement/dlgnotes.h"
#include "measurement/endmeasureevent.h"
#include "platform/executable.h"
#include "report/dlgreport.h"
#include "resources/resources.h"
#include "tester/tester_protocol.h"

namespace {

// The message for a failed exchange with the tester.
wxString LinkErrorText(int code)
{
    // The codes are those SendCommand returns. One without a text of its own is shown by number,
    // so an unexpected value still reaches the operator.
    switch (code) {
    case TesterProtocol::Timeout:
        return _("Connection Timeout!");
    case TesterProtocol::Nak:
        return _("NAK from board!");
    case TesterProtocol::WrongClass:
        return _("Wrong device tipe (not FAR)!");
    case TesterProtocol::WrongAddress:
        return _("Wrong device address!");
    case TesterProtocol::WrongCrc:
        return _("CRC doesn't match!");
    case TesterProtocol::TooShort:
        return _("Wrong answer length!");
    default:
        return wxString::Format(_("Unknown error code (%d)!"), code);
    }
}

// The box has no owner, so gui::MessageBox adds wxDIALOG_NO_PARENT. That suits the failures
// reported after ShowReport has hidden this window.
int ErrorBox(const wxString& message, const wxString& caption)
{
    return gui::MessageBox(message, caption, wxOK | wxICON_ERROR);
}

// wxTRANSLATE only marks the text for the catalogue. This constant is built before the program
// runs, when no language is loaded, so CompilaRevisione looks the translation up when it needs it.
const wxString kWriteCaption = wxTRANSLATE("Error writing overhaul data");

}  // namespace

// In milliseconds and shared by every window of this class. It is read each time the timer is
// armed, so a change counts from the next arming.
int frmMeasurement::s_pollIntervalMs = 1000;

// Builds the window without touching the port or the acceptance file; Init does both. The style
// leaves out the close box and the resize border, so the Abort button is the visible way out.
frmMeasurement::frmMeasurement(wxWindow* parent, const wxFileName& accFile,
                               unsigned char comPort, unsigned char address)
    : frmMeasurementGUI(parent, wxID_ANY, _("Overhaul in progress..."), wxDefaultPosition,
                        wxDefaultSize,
                        wxCAPTION | wxSYSTEM_MENU | wxFRAME_FLOAT_ON_PARENT |
                            wxFRAME_NO_TASKBAR | wxTAB_TRAVERSAL),
      m_parentWindow(parent),
      m_accFile(accFile),
      m_comPort(comPort),
      m_address(address),
      m_pollTimer(this, wxID_ANY),
      m_keyFolder(platform::ExecutableFolder() + "/keys")
{
    SetIcon(resources::Icon("icnMain"));
    // With a parent labelled "X" the title becomes "X: Overhaul in progress...", in the operator's
    // language.
    if (parent)
        SetTitle(parent->GetLabel() + ": " + GetTitle());

    // One font object, enlarged to 12 points, serves the three box titles so that they stay alike.
    wxFont font = m_boxVehicle->GetStaticBox()->GetFont();
    font.SetPointSize(12);
    m_boxVehicle->GetStaticBox()->SetFont(font);
    m_boxOperator->GetStaticBox()->SetFont(font);
    m_boxEquipment->GetStaticBox()->SetFont(font);

    Bind(wxEVT_SHOW, &frmMeasurement::OnShow, this);
    Bind(wxEVT_TIMER, &frmMeasurement::OnTimer, this);
    Bind(wxEVT_CLOSE_WINDOW, &frmMeasurement::OnClose, this);
}

// The timer stops before the link goes, because OnTimer uses the link. Deleting the disabler gives
// the program's other windows back to the operator, so they stay disabled until this window is
// really destroyed.
frmMeasurement::~frmMeasurement()
{
    m_pollTimer.Stop();
    DeleteTester();
    delete m_disabler;
    m_disabler = nullptr;
}

void frmMeasurement::DeleteTester()
{
    // The link's destructor closes the port and stops its receiving thread.
    delete m_tester;
    // Null means "no link" to the rest of the class: StartOverhaul, StartPolling, OnTimer,
    // AskAbort and OnClose all test it.
    m_tester = nullptr;
}

// Each failure returns with m_tester null, so a StartOverhaul called after it would answer
// START_NO_LINK. The steps go from local to remote: acceptance file, key values, port, then the
// tester's identification.
int frmMeasurement::Init()
{
    // Settled first because it decides how the vehicle data and the identification are read, and
    // later which kind of results lines is written.
    m_secondGeneration = overhaul::IsSecondGeneration(m_accFile);
    overhaul::ReadVehicleData(m_accFile.GetFullPath(), m_secondGeneration, m_vehicle,
                              m_operator);
    m_textManufacturer->SetValue(m_vehicle.Fabbrica);
    m_textModel->SetValue(m_vehicle.Tipo);
    m_textPlate->SetValue(m_vehicle.Targa);
    m_textChassis->SetValue(m_vehicle.Telaio);
    m_textOperator->SetValue(m_operator);

    // Without the values shared with the tester no result could be authenticated: the port is
    // not even opened.
    if (!overhaul::LoadTesterKeys(m_keyFolder, m_keys)) {
        ErrorBox(wxString::Format(_("The values shared with the headlight tester cannot be read "
                                    "from \"%s\".\n\nUnable to start the overhaul."),
                                  m_keyFolder + "/tester.xml"),
                 _("Overhaul error"));
        return -5;
    }

    m_tester = new TesterProtocol;
    m_tester->m_address = m_address;
    wxString answer;
    // A retry starts again at OpenPort on the same link object, even when the port had opened and
    // only "ID" failed. The busy cursor is counted, so each pass ends it before its question;
    // leaving by break keeps it on until the identification has been read and shown.
    for (;;) {
        wxBeginBusyCursor();
        if (!m_tester->OpenPort(m_comPort)) {
            wxEndBusyCursor();
            if (gui::MessageBox(_("Unable to open the selected communication port: check that "
                                  "the port isn't locked by another running program.\n\n"
                                  "Ritentare la connessione?"),
                                _("Communication error"),
                                wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION, this) == wxID_YES)
                continue;
            DeleteTester();
            return -1;
        }
        if (m_tester->SendCommand("ID", answer, 1000) == TesterProtocol::Ok)
            break;
        wxEndBusyCursor();
        if (gui::MessageBox(_("Unable to talk with the card.\n\nTry again?"),
                            _("Communication error"), wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION,
                            this) == wxID_YES)
            continue;
        DeleteTester();
        return -2;
    }

    wxString testerProtocol;
    const int identified =
        overhaul::ReadIdentification(answer, m_secondGeneration, m_device, testerProtocol);
    // Filled in before the result is checked, so the window shows what was read even when the
    // tester is then turned down.
    m_textEquipManufacturer->SetValue(m_device.Marca);
    m_textEquipModel->SetValue(m_device.Tipo);
    m_textHomologation->SetValue(m_device.NumOmologa);
    m_textSerial->SetValue(m_device.NumSerie);
    m_textSoftwareVersion->SetValue(m_device.NumVersioneSoftware);
    wxEndBusyCursor();
    if (identified != overhaul::IDENT_OK) {
        DeleteTester();
        if (identified == overhaul::IDENT_WRONG_PROTOCOL)
            gui::MessageBox(wxString::Format(_("Invalid protocol version: \"%s\""), testerProtocol),
                            _("Headlight tester not compatible"), wxOK | wxICON_EXCLAMATION);
        else if (identified == overhaul::IDENT_BAD_EXPIRY)
            gui::MessageBox(
                wxString::Format(_("Invalid exipration date: \"%s\""), m_device.DataScadenza),
                _("Error in data received from headlight tester"), wxOK | wxICON_EXCLAMATION);
        return identified;
    }

    const wxString expiry = overhaul::LocaleDate(m_device.DataScadenza);
    m_textExpiration->SetValue(expiry);
    // An overdue calibration only warns: Init still returns 0 and the overhaul can start.
    if (overhaul::IsCalibrationOverdue(m_device.DataScadenza, wxDateTime::Now()))
        gui::MessageBox(wxString::Format(_("Headlight tester calibration overdue: contact "
                                           "service.\n(Expiration date: \"%s\")"),
                                         expiry),
                        _("Calibration expired"), wxOK | wxICON_EXCLAMATION);
    Fit();
    return 0;
}

// Returns 0 only when the tester answered with digit 0. The two checks at the top come before
// anything is sent, so their results need no "AB".
int frmMeasurement::StartOverhaul()
{
    if (!m_tester)
        return START_NO_LINK;
    if (!overhaul::KeyEndingInEscape(m_vehicle).empty())
        return START_UNSAFE_RECORD;
    wxString answer;
    const int sent =
        m_tester->SendCommand(overhaul::BuildStartCommand(m_vehicle), answer, 1000);
    // -1 stands for a failed exchange, so the two tests below see only digits the tester really
    // sent.
    const int digit = sent == TesterProtocol::Ok ? overhaul::ReadStartAnswer(answer) : -1;
    if (digit == 0) {
        // A valid start time is also the mark of an accepted start: StartPolling and OnClose test
        // it. The vector is computed here as well, so it is ready before the first poll needs it.
        m_startTime = wxDateTime::Now();
        ComputeOverhaulIV();
        return 0;
    }
    if (digit > 0)
        return digit;
    // The frame went out but no answer was understood: the tester may well have started.
    if (sent != TesterProtocol::NotOpen) {
        // Neither the answer nor the result of "AB" matters here: the failure reported is that of
        // the start.
        wxString ignored;
        m_tester->SendCommand("AB", ignored, 1000);
    }
    // The link's code is folded into the result: a time-out, code 2, gives -200 - 2 = -202.
    // StartFailureText reverses this.
    return sent == TesterProtocol::Ok ? int(START_MALFORMED_ANSWER) : START_LINK_FAILURE - sent;
}

// Sorts the result by range, so the ranges of StartResult must not overlap. A refusal of 3 reads
// "ER3".
wxString frmMeasurement::StartFailureText(int result) const
{
    if (result > 0 && result <= 9)
        return wxString::Format(_("Error code = '%s'"), wxString::Format("ER%d", result));
    if (result == START_MALFORMED_ANSWER)
        return _("Incorrect message format!");
    if (result == START_UNSAFE_RECORD)
        return wxString::Format(_("The value of \"%s\" in the acceptance file ends in a "
                                  "backslash: the headlight tester would read the field after it "
                                  "as part of it.\n\nUnable to start the overhaul."),
                                overhaul::KeyEndingInEscape(m_vehicle));
    // Turns the folded code back: -202 gives -200 - (-202) = 2, the time-out. Any other value,
    // such as START_NO_LINK, is passed on below as it stands.
    if (result < START_LINK_FAILURE)
        return LinkErrorText(START_LINK_FAILURE - result);
    return LinkErrorText(result);
}

// The vector depends on the device and vehicle records, so both must be complete, and unchanged
// since "ST" was built from the vehicle. OnTimer passes it to ReadPollAnswer with the keys.
void frmMeasurement::ComputeOverhaulIV()
{
    overhaul::ComputeOverhaulIV(m_keys.authConstant, m_device, m_vehicle, m_overhaulIV);
}

int frmMeasurement::StartPolling()
{
    // Without a start the tester accepted there is no vector to check its results with.
    if (!m_tester || !m_startTime.IsValid())
        return -100;
    // One shot, not periodic: the next poll is armed only after an answer has been handled, so
    // polls cannot pile up behind a slow exchange or an open box.
    m_pollTimer.StartOnce(s_pollIntervalMs);
    return 0;
}

void frmMeasurement::OnShow(wxShowEvent& event)
{
    // The event also comes when ShowReport hides the window. Nothing is undone then: the disabler
    // stays until the destructor.
    if (!event.IsShown())
        return;
    // From the first showing until the window is gone, nothing else of the program can be
    // used: no second Execute, no settings, no list selection.
    if (!m_disabler)
        m_disabler = new wxWindowDisabler(this);
    TakeKeyboard();
}

void frmMeasurement::TakeKeyboard()
{
    // The window stays out of the taskbar, and a window manager may then leave the keyboard
    // where it was (openbox gives none to such a window by itself when it opens): on the
    // disabled main window Alt+F4 and Escape would do nothing. The window is the operator's next
    // step, so it asks to be the active one, as of the operator's last key or click (a box over
    // it gives the keyboard back the same way when it closes). Asking for a hidden window would
    // show it.
    if (IsShown())
        Raise();
}

void frmMeasurement::OnTextSetFocus(wxFocusEvent& event)
{
    gui::HideCaret(wxDynamicCast(event.GetEventObject(), wxWindow));
}

void frmMeasurement::OnTimer(wxTimerEvent&)
{
    // A box the program raised by itself (a listing's) is up and holds the keyboard: the report
    // would open under it and take the key meant for it, and a failure's box would cover it. The
    // tester keeps its answer until it is asked, so it is asked once the box is answered.
    if (gui::BoxIsOpen()) {
        m_pollTimer.StartOnce(s_pollIntervalMs);
        return;
    }
    // Set before the exchange and cleared only if the tester is still measuring. On every other
    // path it stays set until EndOverhaul, so Abort or a close request during the boxes and the
    // report cannot end the overhaul a second time.
    m_deciding = true;
    wxString answer;
    const int sent = m_tester ? m_tester->SendCommand("FN", answer, 1000)
                              : int(TesterProtocol::NotOpen);
    if (sent != TesterProtocol::Ok) {
        ErrorBox(LinkErrorText(sent), _("Communication error"));
        EndOverhaul(-1);
        return;
    }

    const overhaul::PollAnswer poll = overhaul::ReadPollAnswer(answer, m_keys, m_overhaulIV);
    // Cases that break have shown their box and end as failed below the switch. Measuring and a
    // completed report return from inside it.
    switch (poll.status) {
    case overhaul::PollStatus::Measuring:
        m_deciding = false;
        m_pollTimer.StartOnce(s_pollIntervalMs);
        return;
    case overhaul::PollStatus::BadFormat:
        ErrorBox(_("Incorrect message format!"), _("Communication error"));
        break;
    case overhaul::PollStatus::BadSignatureLength:
        ErrorBox(_("Wrong signature lenght!\n\nThe message may have been altered."),
                 _("Message error"));
        break;
    case overhaul::PollStatus::SignatureMismatch:
        ErrorBox(_("Signature doesn't match!\n\nThe message may have been altered."),
                 _("Message error"));
        break;
    case overhaul::PollStatus::AbortedAtTester:
        gui::MessageBox(_("Overhaul aborted from remote device."), _("Overhaul aborted"),
                        wxOK | wxICON_EXCLAMATION);
        break;
    case overhaul::PollStatus::OtherStatus:
        ErrorBox(wxString::Format(_("Error code = '%s'"), poll.status4),
                 _("Communication error"));
        break;
    case overhaul::PollStatus::Results:
        // Also hands over m_notes, which CompilaRevisione uses to decide whether to ask for a
        // note.
        if (!ParseResults(poll.record, &m_results)) {
            ErrorBox(_("Wrong data returned in response message."), _("Message error"));
            break;
        }
        // Without confirmation nothing is written, and CompilaRevisione is not entered.
        if (!ShowReport(&m_vehicle, &m_device, &m_results)) {
            EndOverhaul(END_MEASURE_NOT_CONFIRMED);
            return;
        }
        // CompilaRevisione has already shown the reason for a failure, so the outcome only tells
        // the parent.
        EndOverhaul(CompilaRevisione(&m_vehicle, &m_device, &m_results)
                        ? END_MEASURE_WRITTEN
                        : END_MEASURE_NOT_WRITTEN);
        return;
    }
    EndOverhaul(END_MEASURE_FAILED);
}

void frmMeasurement::OnBtnAbort(wxCommandEvent&)
{
    AskAbort();
}

void frmMeasurement::OnClose(wxCloseEvent& event)
{
    // The window has no close box, yet the window manager still offers to close it (Alt+F4, its
    // own title-bar button). That is the operator asking to abort: the overhaul never ends
    // unasked with the tester left measuring.
    const bool running = m_tester && m_startTime.IsValid() && !m_ended && !m_deciding;
    // A request that can be refused is always refused, and at most becomes Abort's question. One
    // that cannot be refused stops a running overhaul without asking; if none has started, the
    // window is simply destroyed.
    if (event.CanVeto()) {
        event.Veto();
        if (running)
            AskAbort();
        return;
    }
    if (running)
        AbortAtTester();
    else if (!m_ended && !m_deciding)
        Destroy();
    // Otherwise the step under way ends the overhaul and the window.
}

// Does not require an accepted start, so Abort also works between Init and the first poll. It does
// nothing without a link, while another step is deciding, or once the overhaul has ended.
void frmMeasurement::AskAbort()
{
    if (!m_tester || m_ended || m_deciding)
        return;
    // Remembered so that No restores the state found: polling resumes with a full new interval, or
    // stays off if it had not begun.
    const bool polling = m_pollTimer.IsRunning();
    m_pollTimer.Stop();
    m_deciding = true;
    const int answer =
        gui::MessageBox(_("Are you sure you want to abort the overhaul?\nThe data acquired will "
                          "be lost!"),
                        _("Overhaul abort"), wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
    m_deciding = false;
    if (answer == wxID_YES) {
        AbortAtTester();
        return;
    }
    if (polling)
        m_pollTimer.StartOnce(s_pollIntervalMs);
}

// Needs a link, which both callers have checked. The result of "AB" is not looked at, so the
// overhaul ends here even if the tester does not reply.
void frmMeasurement::AbortAtTester()
{
    wxString answer;
    m_tester->SendCommand("AB", answer, 1000);
    EndOverhaul(END_MEASURE_FAILED);
}

// Every outcome passes through here once the overhaul can be polled or aborted. The flag goes up
// first, because the window outlives this call and Abort or a close request may still arrive.
void frmMeasurement::EndOverhaul(int outcome)
{
    m_ended = true;
    m_pollTimer.Stop();
    // Queued, so the main window handles it after this handler has returned.
    wxEndMeasureEvent event(outcome);
    // AddPendingEvent queues a clone, which is why the event can be a local variable.
    if (m_parentWindow)
        m_parentWindow->GetEventHandler()->AddPendingEvent(event);
    // For a top-level window Destroy only schedules the deletion, so the handler that called this
    // can still return through its own object.
    Destroy();
}

bool frmMeasurement::ShowReport(VehicleInfo* vehicle, DeviceInfo* device,
                                MeasureResults* results)
{
    // The dialog is created while its parent is still visible, then the parent is hidden and is
    // not shown again. Only 0 from the dialog counts as confirmed; any other result means the
    // operator gave up.
    dlgReport report(this, vehicle, device, results);
    Hide();
    return report.ShowModal() == 0;
}

// The period handed to the parser runs from the accepted start to this moment, so it must be
// called as soon as the results arrive.
bool frmMeasurement::ParseResults(const wxString& record, MeasureResults* results)
{
    return overhaul::ParseResults(record, m_startTime, wxDateTime::Now(), m_operator, *results,
                                  m_notes);
}

void frmMeasurement::WriteFAR(wxTextFile& buffer, const DeviceInfo* device,
                              const MeasureResults* results)
{
    overhaul::AppendFirstGenerationLines(buffer, *device, *results);
}

// Returns a SIGN_ code; CompilaRevisione discards the file for anything but SIGN_OK.
int frmMeasurement::WriteFAR_Tessa(wxTextFile& buffer, const VehicleInfo* vehicle,
                                   const DeviceInfo* device, const MeasureResults* results,
                                   const wxString& note)
{
    return overhaul::AppendSecondGenerationLines(buffer, *vehicle, *device, *results, note,
                                                 m_keyFolder);
}

// Returns true only after the file has been moved to its destination. Questions come first, so a
// refusal to overwrite leaves nothing to clean up; after Create has succeeded, each failure
// discards the temporary file.
bool frmMeasurement::CompilaRevisione(VehicleInfo* vehicle, DeviceInfo* device,
                                      MeasureResults* results)
{
    overhaul::ResultsWriter writer(overhaul::ResultsFileName(m_accFile));
    const wxFileName& destination = writer.Destination();
    const wxString caption = wxGetTranslation(kWriteCaption);

    wxString note;
    if (m_secondGeneration && !m_notes.empty()) {
        // The result of ShowModal is not needed: dlgNotes writes to note only when a non-empty
        // text is confirmed, so otherwise it stays empty.
        dlgNotes notes(this, m_notes, &note);
        notes.ShowModal();
    }

    if (destination.FileExists()) {
        const int answer = gui::MessageBox(
            wxString::Format(_("Overhaul file \"%s\" already exist, overwrite it?\n\n"
                               "ATTENTION: By selecting to not overwrite the file, the acquired "
                               "data will be lost!"),
                             destination.GetFullName()),
            caption, wxYES_NO | wxYES_DEFAULT | wxICON_EXCLAMATION);
        if (answer != wxID_YES) {
            ErrorBox(wxString::Format(_("Unable to write overhaul data: the file \"%s\" already "
                                        "exist.\nOverhaul aborted."),
                                      destination.GetFullName()),
                     caption);
            return false;
        }
    }

    // Built once because a failed Create and a failed Write give the same message.
    const wxString tempError = wxString::Format(
        _("Unable to write the overhaul data: error creating the temporary file \"%s\".\n\n"
          "Overhaul aborted."),
        writer.Temporary().GetFullPath());
    if (!writer.Create()) {
        ErrorBox(tempError, caption);
        return false;
    }

    if (m_secondGeneration) {
        const int signedLines = WriteFAR_Tessa(writer.Buffer(), vehicle, device, results, note);
        if (signedLines != overhaul::SIGN_OK) {
            writer.Discard();
            wxString message;
            if (signedLines == overhaul::SIGN_NO_KEY)
                message = _("Error loading private key from file: unable to sign the overhaul "
                            "output file.\n\nUnable to complete the overhaul process.");
            else if (signedLines == overhaul::SIGN_BAD_KEY)
                message = _("Error initializing RSA context: unable to sign the overhaul output "
                            "file.\n\nUnable to complete the overhaul process.");
            else
                message = _("Error producing sign of the overhaul output file.\n\nUnable to "
                            "complete the overhaul process.");
            ErrorBox(message, _("Error signing overhaul output file"));
            return false;
        }
    } else {
        WriteFAR(writer.Buffer(), device, results);
    }

    // Checked on the finished buffer, so it covers the lines of both generations, and before
    // Write, so a value that would break its line never reaches the disk.
    const wxString unsafe = overhaul::KeyWithControlCharacter(writer.Buffer());
    if (!unsafe.empty()) {
        writer.Discard();
        ErrorBox(wxString::Format(_("Unable to write the overhaul data: the value of \"%s\" holds "
                                    "a control character and would not stay on its line of the "
                                    "results file.\n\nOverhaul aborted."),
                                  unsafe),
                 caption);
        return false;
    }
    if (!writer.Write()) {
        writer.Discard();
        ErrorBox(tempError, caption);
        return false;
    }
    if (!writer.Move()) {
        ErrorBox(wxString::Format(_("Unable to write overhaul output data file to the destination "
                                    "directory!\nThe destination file was \"%s\"\n\nUnable to "
                                    "complete the overhaul process."),
                                  destination.GetFullPath()),
                 caption);
        writer.Discard();
        return false;
    }
    return true;
}
