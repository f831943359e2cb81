#pragma once
// A headlight tester on a pseudo-terminal: it runs the tester's side of the link on the master
// of an openpty pair, and the program reaches the slave through a symlink (normally
// ports/COM<n> beside the executable). It checks every frame as a tester does (CRC, device
// class, address 000 or its own) and ignores the ones that fail; it plays a whole overhaul from
// its own state: "ID" identifies it, "ST" checks the vehicle record and derives the overhaul's
// IV, "FN" reports measuring rounds and then a final answer (signed results among them), "AB"
// aborts. Each test can script how any reply goes on the wire.
//
// All texts are bytes as they travel on the line (Windows-1252).

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "port_claim.h"
#include "tester_records.h"

namespace testersim {

// How the tester puts one reply on the wire. Fields left unset take the tester's own values.
struct Reply {
    enum class Kind {
        Frame,    // a reply frame (the default)
        Silence,  // no reply at all
        Raw,      // exactly the given bytes, no framing
        Flood,    // STX, then bytes without ETX for a while
        Stream,   // the given bytes over and over for a while, no framing
        HangUp    // the first bytes of the reply frame, then the tester drops the line
    };
    enum class Crc { Right, LowerCase, Wrong };

    Kind kind = Kind::Frame;
    std::optional<std::string> body;         // after the address field's ETB, without the CRC
    std::optional<std::string> deviceClass;  // "FAR"
    std::optional<std::string> address;      // the tester's address as three digits
    Crc crc = Crc::Right;
    std::string before;                      // bytes ahead of the reply (stray bytes, a lone STX)
    int delayMs = 0;                         // pause before the first byte
    std::vector<size_t> pieces;              // sizes of the first pieces; the rest goes last
    int pauseMs = 0;                         // pause after each piece
    std::string raw;                         // Raw: the bytes; Stream: the bytes repeated
    int floodMs = 0;                         // Flood, Stream: how long the bytes keep coming
    size_t hangUpAfter = 0;                  // HangUp: bytes of the reply sent before the drop

    static Reply Normal() { return Reply(); }
    static Reply Silence();
    static Reply Raw(std::string bytes);
    static Reply Flood(int ms);
    static Reply Stream(std::string bytes, int ms);
    static Reply HangUpAfter(size_t bytes);

    Reply& WithBody(std::string text);
    Reply& WithClass(std::string text);
    Reply& WithAddress(std::string text);
    Reply& WithCrc(Crc mode);
    Reply& Preceded(std::string bytes);
    Reply& Delayed(int ms);
    Reply& Split(std::vector<size_t> sizes, int pause);
};

// The seven fields of the identification record, in the order of the record.
struct Identity {
    std::string manufacturer = "Simulated Optics";
    std::string model = "SIM-1";
    std::string homologation = "OM-0001";
    std::string serial = "SN000001";
    std::string expiry;  // ddmmyyyy; empty: one year from today
    std::string software = "1.0.0";
    std::string protocol = "100";

    std::string Record() const;  // the fields joined with RS
};

// The tester's answer to "FN" once the measuring rounds are over.
struct FinalAnswer {
    enum class Kind {
        Status,   // "FN" ETB the status fields ("ER3": aborted at the tester; any other text)
        Results,  // "FN" ETB "DAT" ETB record ETB signature
        Silence,  // no reply
        HangUp    // the tester drops the line
    };
    enum class Signature {
        Right,      // under the shared keys and the IV of the current overhaul
        Forged,     // made without the shared AES key (every bit of it inverted)
        Truncated,  // the right one without its last two digits (62 characters)
        OtherIv     // right key, but the IV of another overhaul
    };

    Kind kind = Kind::Status;
    std::string status = "ER3";
    // Results: this record as it goes out; none: ResultRecord::For the vehicle of the last
    // accepted "ST" (a default car before any).
    std::optional<std::string> record;
    Signature signature = Signature::Right;

    static FinalAnswer Status(std::string fields);
    static FinalAnswer Results(std::optional<std::string> record = std::nullopt,
                               Signature signature = Signature::Right);
    static FinalAnswer Silence();
    static FinalAnswer HangUp();
};

// One frame the tester received, as it read it.
struct ReceivedFrame {
    std::string wire;      // STX to ETX, both included
    bool accepted = false; // CRC right, class "FAR", address "000" or the tester's own
    std::string address;   // the frame's address field
    std::string command;   // the first field after the address ("ID", "ST", ...)
    std::string data;      // everything after the address field's ETB, without the CRC
    std::string reply;     // the body of the reply that went out; empty when none did
};

class TesterSimulator {
public:
    // Computes the reply body for an accepted frame; nullopt leaves the tester's own. It runs
    // on the simulator's thread, so what it shares with the test must be safe to share.
    using Responder = std::function<std::optional<std::string>(const ReceivedFrame&)>;
    // Told of every frame once it has been answered (or ignored); runs on the simulator's
    // thread.
    using FrameLog = std::function<void(const ReceivedFrame&)>;

    TesterSimulator();
    ~TesterSimulator();
    TesterSimulator(const TesterSimulator&) = delete;
    TesterSimulator& operator=(const TesterSimulator&) = delete;

    // Claims the lowest free port number (see PortClaim), links ports/COM<n> to a new line and
    // starts answering. Returns n, or 0 on failure.
    unsigned StartOnFreePort();
    // The same on a given number; false when it is taken.
    bool StartOnPort(unsigned port);
    // Links an arbitrary path (replacing a symlink there, never anything else), claimed like a
    // port (.<name>.lock beside it); false when another simulator holds it.
    bool StartAt(const std::string& linkPath);
    // A fresh line behind the same link, after a hang-up.
    bool Reconnect();
    // Stops answering and removes the link.
    void Stop();

    unsigned Port() const { return m_claim.Port(); }
    const std::string& LinkPath() const { return m_link; }
    const std::string& DevicePath() const { return m_slavePath; }

    // The tester's state; may change between exchanges.
    void SetAddress(unsigned address);               // default 1
    void SetIdentity(const Identity& identity);
    // The values shared with the program, for the IV and the signatures; zero until set.
    void SetKeys(const SharedKeys& keys);
    // "ST" answers "ER<digit>" to a well-formed vehicle record (default 0: accepted), "ER7" to
    // a malformed one.
    void SetStartStatus(int digit);
    void SetMeasuringRounds(int rounds);             // "FN" answers "ER6" this often after "ST"
    void SetFinal(FinalAnswer answer);               // then this; default status "ER3"
    void SetFinalAnswer(std::string fields);         // SetFinal(FinalAnswer::Status(fields))
    // Replies go out at the line's real speed (9600 baud 8N1, about 1.04 ms a byte).
    void SetPacing(bool paced);
    void SetResponder(Responder responder);
    void SetFrameLog(FrameLog log);

    // The IV derived at the last "ST" the tester accepted, and that start's vehicle record.
    std::optional<OverhaulIV> CurrentIV() const;
    std::optional<VehicleData> CurrentVehicle() const;

    // The next accepted frame with this command ("" = any command; a command's own queue goes
    // first) goes out as scripted; later ones as usual.
    void Script(const std::string& command, Reply reply);
    // Puts bytes on the line unasked (a late reply, a stream for the ring).
    void Send(std::string bytes);

    // Frames received so far, accepted or not.
    std::vector<ReceivedFrame> Frames() const;
    // Waits until this many frames have been received and fully answered.
    bool WaitForFrames(size_t count, int timeoutMs) const;
    // Waits until everything given to Send has been written.
    bool WaitSent(int timeoutMs) const;
    // Bytes written to the line that the program has not read from it yet (they wait in the
    // driver). Not after a scripted hang-up.
    size_t Unread() const;

private:
    bool Launch(const std::string& linkPath);
    void Run();
    void Shutdown(bool removeLink);
    bool Feed(uint8_t byte);
    bool Handle(const std::string& frameText);
    std::string DefaultBody(const ReceivedFrame& frame, Reply& own);
    std::string StartBody(const ReceivedFrame& frame);
    std::string ResultsBody();
    bool Transmit(const Reply& reply, const std::string& bodyText);
    bool Repeat(const std::string& bytes, int ms);
    bool Put(const std::string& bytes, bool paced);
    bool WriteAll(const std::string& bytes);
    bool Pause(int ms);
    void HangUpLine();

    PortClaim m_claim;
    std::string m_link;
    std::string m_slavePath;
    int m_master = -1;
    int m_slave = -1;  // held so the line stays up between the program's opens
    int m_stop = -1;   // eventfd: stop the thread
    int m_wake = -1;   // eventfd: bytes to send
    bool m_hungUp = false;
    std::thread m_thread;

    // Frame being read.
    bool m_inFrame = false;
    std::string m_frame;

    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    unsigned m_address = 1;
    Identity m_identity;
    SharedKeys m_keys;
    int m_startStatus = 0;
    int m_rounds = 0;
    int m_roundsLeft = 0;
    FinalAnswer m_final;
    bool m_paced = false;
    std::optional<OverhaulIV> m_iv;
    std::optional<VehicleData> m_vehicle;
    Responder m_responder;
    FrameLog m_log;
    std::map<std::string, std::deque<Reply>> m_script;
    std::string m_outbox;
    bool m_sending = false;
    std::vector<ReceivedFrame> m_frames;
    size_t m_answered = 0;
};

}  // namespace testersim
