#pragma once
// Every step of one overhaul that needs no window: what the measurement window reads from the
// acceptance file, what it sends to the tester and how it reads the answers, how it checks the
// signed results, and the lines and the writing of the results file. frmMeasurement calls these
// and shows the boxes; tests call them directly.

#include <cstdint>
#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/string.h>
#include <wx/textfile.h>

#include "measurement/records.h"

namespace overhaul {

// --- Acceptance file -------------------------------------------------------------------------

// True for the second-generation extension "AC2" (any case); "ACC" and anything else: false.
bool IsSecondGeneration(const wxFileName& accFile);

// Reads the vehicle data and the operator name from the acceptance file, with the class and
// lamp data of the generation. A missing key, or a file that cannot be read, gives the
// defaults (empty texts; the generation's fixed or default numbers and lamp kinds).
void ReadVehicleData(const wxString& path, bool secondGeneration, VehicleInfo& vehicle,
                     wxString& operatorName);

// --- Values shared with the tester -----------------------------------------------------------

struct TesterKeys {
    uint8_t aesKey[16] = {};
    uint8_t authConstant[32] = {};
};

// Reads "tester.xml" from the folder; false when it is missing or malformed.
bool LoadTesterKeys(const wxString& folder, TesterKeys& keys);

// --- "ID" -----------------------------------------------------------------------------------

// Results of ReadIdentification, as frmMeasurement::Init returns them.
enum IdentResult {
    IDENT_OK = 0,
    IDENT_WRONG_PROTOCOL = -3,   // field 7 differs from the generation's protocol version
    IDENT_NO_RECORD = -4,        // no "DAT" field, an empty record, not seven fields, or a
                                 // control character in a field
    IDENT_BAD_EXPIRY = -6,       // expiry date not eight digits of a real date
};

// The exchange-format texts of the generation (protocol version and date, "DIR", circular,
// empty error code).
void SetExchangeFormat(bool secondGeneration, DeviceInfo& device);

// Reads the answer to "ID" into the device record (fields 1 to 6, after SetExchangeFormat) and
// checks it in the order of the start: record, protocol version, expiry date. A record with a
// control character in any field is no record. The tester's protocol version (field 7) is
// handed back for the message of IDENT_WRONG_PROTOCOL.
int ReadIdentification(const wxString& answer, bool secondGeneration, DeviceInfo& device,
                       wxString& testerProtocol);

// Exactly eight digits ddmmyyyy forming a real calendar date.
bool IsValidExpiryDate(const wxString& ddmmyyyy);
// True when midnight at the start of the (valid) expiry day lies before now.
bool IsCalibrationOverdue(const wxString& ddmmyyyy, const wxDateTime& now);
// The date ddmmyyyy in the locale's date form ("%x"); the C integer rule reads the parts.
// Empty when they form no date.
wxString LocaleDate(const wxString& ddmmyyyy);

// --- "ST" -----------------------------------------------------------------------------------

// The data record: plate, chassis, acceptance date, class, height, number of headlights, left
// lamp kind and, with two headlights, the right one; joined with RS, an RS inside a text
// preceded by a backslash.
wxString BuildDataRecord(const VehicleInfo& vehicle);
// "ST", ETB, "DAT", ETB, the data record.
wxString BuildStartCommand(const VehicleInfo& vehicle);
// The acceptance file's key of a text of the data record that ends in a backslash ahead of a
// separator ("Targa", "Telaio" or "DataAccettazione"); empty when there is none. The tester
// reads a backslash before RS as an escaped separator and would merge that text with the next.
wxString KeyEndingInEscape(const VehicleInfo& vehicle);
// The tester's digit 0 to 9 from an answer "...ETB ST ETB ER<digit>", else -4.
int ReadStartAnswer(const wxString& answer);

// The per-overhaul initialisation vector both sides derive once the tester accepted the start.
void ComputeOverhaulIV(const uint8_t authConstant[32], const DeviceInfo& device,
                       const VehicleInfo& vehicle, uint8_t iv[16]);

// --- "FN" -----------------------------------------------------------------------------------

enum class PollStatus {
    Results,             // "DAT" with a signature that matches: record holds the results
    Measuring,           // "ER6"
    AbortedAtTester,     // "ER3"
    OtherStatus,         // any other status: status holds it
    BadFormat,           // fewer than four fields, or "DAT" without exactly six
    BadSignatureLength,  // "DAT" with a signature not 64 characters long
    SignatureMismatch,   // "DAT" whose signature is not hex or does not match
};

struct PollAnswer {
    PollStatus status = PollStatus::BadFormat;
    wxString status4;  // field 4 as received
    wxString record;   // field 5 with "DAT"
};

// Reads one answer to "FN" and, for "DAT", checks the signature of the record under the keys
// and the overhaul's initialisation vector.
PollAnswer ReadPollAnswer(const wxString& answer, const TesterKeys& keys, const uint8_t iv[16]);

// The 64 hex digits a tester sends for the record (used by tests and the simulator).
wxString SignRecord(const wxString& record, const TesterKeys& keys, const uint8_t iv[16]);

// Parses the results record into results and the translated notes on manual values. Fills the
// date and times from start and now and the operator. False at the first rule broken (results
// then hold what was parsed before it).
bool ParseResults(const wxString& record, const wxDateTime& start, const wxDateTime& now,
                  const wxString& operatorName, MeasureResults& results, wxArrayString& notes);

// --- Results file ---------------------------------------------------------------------------

// The verdict letter: the second character after a leading "#", else the first (NUL if none).
wxUniChar VerdictLetter(const wxString& verdict);
// True when any beam has the verdict letter I in its vertical or horizontal verdict, or I as its
// illuminance verdict: the one rule behind the results file's verdict and the printed result.
bool IsIrregular(const MeasureResults& results);
// "R", "I", "#R" or "#I" over the four beams.
wxString OverallVerdict(const MeasureResults& results);
// The key (the text before "=", or the whole line without one) of the first line of the buffer
// that holds a control character; empty when there is none. Such a value would not stay on its
// line of the results file, so the file is never written with it.
wxString KeyWithControlCharacter(const wxTextFile& buffer);
// Appends the 31 first-generation lines.
void AppendFirstGenerationLines(wxTextFile& buffer, const DeviceInfo& device,
                                const MeasureResults& results);

// Results of AppendSecondGenerationLines.
enum SignResult {
    SIGN_OK = 0,
    SIGN_NO_KEY = 1,       // private key cannot be read
    SIGN_BAD_KEY = 2,      // key not accepted (not 1024 bits, or refused)
    SIGN_FAILED = 3,       // signing failed
};
// Appends block 1, the empty line, block 2 and, on SIGN_OK, the "Checksum=" line signed with
// the private key read anew from "private.xml" in keyFolder.
int AppendSecondGenerationLines(wxTextFile& buffer, const VehicleInfo& vehicle,
                                const DeviceInfo& device, const MeasureResults& results,
                                const wxString& note, const wxString& keyFolder);

// The destination: the acceptance file's folder and base name with the extension "FAR".
wxFileName ResultsFileName(const wxFileName& accFile);
// The temporary file: the destination's name in the current working directory. (The writer
// adds ".tmp" when that directory is the destination's folder.)
wxFileName TemporaryFileName(const wxFileName& destination);

// Writing through the temporary file, one step at a time, so the caller can show the box of
// each failure. Typical use: Create, fill Buffer(), Write, Move; Discard after any failure.
class ResultsWriter {
public:
    explicit ResultsWriter(const wxFileName& destination);
    ~ResultsWriter();  // removes a temporary file that was not moved

    const wxFileName& Destination() const { return m_destination; }
    const wxFileName& Temporary() const { return m_temporary; }
    wxTextFile& Buffer() { return m_buffer; }

    // Deletes a stale temporary file and creates the new empty one; false when it cannot.
    bool Create();
    // Writes the buffer (CR LF, UTF-8 without a byte-order mark) and empties it; refuses a
    // buffer with a control character (KeyWithControlCharacter). The file is flushed to disk.
    bool Write();
    // Moves the temporary file over the destination (rename, else copy and delete); only after
    // a Write that succeeded. True once the results file and the folder's entry for it are
    // flushed to the disk; when a flush fails, the new results file is removed again.
    bool Move();
    // Empties the buffer and deletes the temporary file.
    void Discard();

private:
    wxFileName m_destination;
    wxFileName m_temporary;
    wxTextFile m_buffer;
    bool m_created = false;   // this writer made the temporary file
    bool m_written = false;   // and the buffer went into it whole
    bool m_moved = false;     // it stands at the destination now
};

}  // namespace overhaul
