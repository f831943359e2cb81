/*
 * Plays the tester's end of the serial line on a pseudo-terminal that the program opens through a
 * symbolic link. One worker thread polls a stop event, a wake event and the terminal's master
 * side; received bytes are gathered into frames, checked, recorded and answered. An answer starts
 * from a default that depends on the command, may be replaced by a scripted reply or a responder's
 * text, and is then written whole, in pieces, damaged or not at all. Settings and records shared
 * with the calling threads are guarded by m_lock. An accepted "ST" stores the vehicle and IV from
 * which a later "FN" builds and signs its results.
 */
#include "tester_simulator.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <system_error>
#include <termios.h>
#include <unistd.h>

#include "platform/codepage.h"
#include "tester/crc16.h"
#include "tester/fields.h"

namespace testersim {

namespace {

// A frame is STX, device class, ETB, three-digit address, ETB, body, four hex digits of CRC, ETX.
// The CRC covers the text between STX and the CRC itself.
constexpr char STX = 0x02;
constexpr char ETX = 0x03;
constexpr char ETB = 0x17;
constexpr char RS = 0x1E;
// 10 / 9600 s is 1041.67 microseconds; rounding up keeps paced output from running faster than the
// line.
constexpr long kByteMicros = 1042;  // 10 bits at 9600 baud

std::string Hex4(uint16_t value)
{
    char text[8];
    std::snprintf(text, sizeof(text), "%04X", static_cast<unsigned>(value));
    return text;
}

// Gives upper-case digits with leading zeros, such as "0A3F". Handle compares them exactly, so a
// frame whose CRC has lower-case letters is not accepted.
std::string CrcText(const std::string& bytes)
{
    return Hex4(Crc16Ccitt(0xFFFF, bytes.data(), bytes.size()));
}

std::string ThreeDigits(unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof(text), "%03u", value);
    return text;
}

// The event stays readable until it is drained, so a signal given before the worker reaches its
// poll is not lost.
void Signal(int eventFd)
{
    const uint64_t one = 1;
    const ssize_t written = write(eventFd, &one, sizeof(one));
    (void)written;  // the counter never comes near its limit
}

// A single read sets the counter back to zero, however many signals have added up.
void Drain(int eventFd)
{
    uint64_t value = 0;
    const ssize_t got = read(eventFd, &value, sizeof(value));
    (void)got;  // non-blocking: nothing to drain is fine
}

}  // namespace

Reply Reply::Silence()
{
    Reply r;
    r.kind = Kind::Silence;
    return r;
}

Reply Reply::Raw(std::string bytes)
{
    Reply r;
    r.kind = Kind::Raw;
    r.raw = std::move(bytes);
    return r;
}

// Leads to a frame that is opened but not closed: Transmit sends STX and then letters for the
// given time.
Reply Reply::Flood(int ms)
{
    Reply r;
    r.kind = Kind::Flood;
    r.floodMs = ms;
    return r;
}

// Unlike a flood, this repeats the caller's own bytes with no STX put in front.
Reply Reply::Stream(std::string bytes, int ms)
{
    Reply r;
    r.kind = Kind::Stream;
    r.raw = std::move(bytes);
    r.floodMs = ms;
    return r;
}

// The frame is built as usual and cut to this many bytes before the line closes. 0 sends nothing;
// a count beyond the frame's length sends it whole.
Reply Reply::HangUpAfter(size_t bytes)
{
    Reply r;
    r.kind = Kind::HangUp;
    r.hangUpAfter = bytes;
    return r;
}

FinalAnswer FinalAnswer::Status(std::string fields)
{
    FinalAnswer a;
    a.status = std::move(fields);
    return a;
}

// Without a record, ResultsBody builds one from the current vehicle at the moment "FN" is
// answered.
FinalAnswer FinalAnswer::Results(std::optional<std::string> record, Signature signature)
{
    FinalAnswer a;
    a.kind = Kind::Results;
    a.record = std::move(record);
    a.signature = signature;
    return a;
}

FinalAnswer FinalAnswer::Silence()
{
    FinalAnswer a;
    a.kind = Kind::Silence;
    return a;
}

FinalAnswer FinalAnswer::HangUp()
{
    FinalAnswer a;
    a.kind = Kind::HangUp;
    return a;
}

// Each setter returns the same object so that calls can be chained. Whatever text is left unset
// gets its value in Transmit: class "FAR", the current address and the body chosen in Handle.
Reply& Reply::WithBody(std::string text) { body = std::move(text); return *this; }
Reply& Reply::WithClass(std::string text) { deviceClass = std::move(text); return *this; }
Reply& Reply::WithAddress(std::string text) { address = std::move(text); return *this; }
Reply& Reply::WithCrc(Crc mode) { crc = mode; return *this; }
Reply& Reply::Preceded(std::string bytes) { before = std::move(bytes); return *this; }
Reply& Reply::Delayed(int ms) { delayMs = ms; return *this; }

// The pause follows each listed piece, and what is left goes out as one last piece: sizes {1, 5}
// on a 20-byte frame send 1, 5 and 14 bytes.
Reply& Reply::Split(std::vector<size_t> sizes, int pause)
{
    pieces = std::move(sizes);
    pauseMs = pause;
    return *this;
}

// Joins seven fields with RS as they stand, without escaping. An empty expiry becomes the local
// date one year from today, as ddmmyyyy, worked out anew on each call.
std::string Identity::Record() const
{
    std::string date = expiry;
    if (date.empty()) {
        const std::time_t now = std::time(nullptr);
        std::tm when{};
        localtime_r(&now, &when);
        when.tm_year += 1;
        // Lets mktime find out whether daylight saving applies on the new date; today's flag could
        // shift the hour and, near midnight, the day.
        when.tm_isdst = -1;
        std::mktime(&when);  // 29 February of a year that has none becomes 1 March
        char text[16];
        std::strftime(text, sizeof(text), "%d%m%Y", &when);
        date = text;
    }
    return manufacturer + RS + model + RS + homologation + RS + serial + RS + date + RS +
           software + RS + protocol;
}

// Non-blocking events let Drain return when nothing is pending. A failed eventfd leaves a negative
// descriptor, which Launch refuses.
TesterSimulator::TesterSimulator()
    : m_stop(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      m_wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

TesterSimulator::~TesterSimulator()
{
    // The worker polls both events, so it has to be joined before they are closed.
    Stop();
    close(m_stop);
    close(m_wake);
}

unsigned TesterSimulator::StartOnFreePort()
{
    // A worker that ended after a hang-up is still joinable, so a new start is refused until Stop
    // has joined it. This test comes first so that a running simulator's claim is not touched.
    if (m_thread.joinable() || m_claim.ClaimFree() == 0)
        return 0;
    if (!Launch(m_claim.EntryPath())) {
        m_claim.Release();
        return 0;
    }
    return m_claim.Port();
}

bool TesterSimulator::StartOnPort(unsigned port)
{
    if (m_thread.joinable() || !m_claim.Claim(port))
        return false;
    if (!Launch(m_claim.EntryPath())) {
        m_claim.Release();
        return false;
    }
    return true;
}

bool TesterSimulator::StartAt(const std::string& linkPath)
{
    // lstat looks at the entry itself, so an existing link is accepted even when its target is
    // gone. Anything else is refused, because the rename in Launch would replace it.
    struct stat entry {};
    if (m_thread.joinable() || (lstat(linkPath.c_str(), &entry) == 0 && !S_ISLNK(entry.st_mode)))
        return false;
    if (!m_claim.ClaimLink(linkPath))
        return false;
    if (!Launch(linkPath)) {
        m_claim.Release();
        return false;
    }
    return true;
}

// Gives the program a new terminal under the same link, as after a hang-up. Settings, scripts and
// recorded frames are kept, and so is the claim on the link.
bool TesterSimulator::Reconnect()
{
    if (m_link.empty())
        return false;
    // Launch takes a reference and may clear m_link on failure, so it is given a copy.
    const std::string link = m_link;
    Shutdown(false);
    return Launch(link);
}

void TesterSimulator::Stop()
{
    Shutdown(true);
}

// Sets up the terminal and the link first and starts the worker last, so the worker finds its
// fields ready. The slave side stays open here too: with no slave open, reads on the master would
// fail whenever the program closes its port.
bool TesterSimulator::Launch(const std::string& linkPath)
{
    if (m_stop < 0 || m_wake < 0)
        return false;
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        return false;
    char name[128];
    termios tio{};
    bool ok = ptsname_r(master, name, sizeof(name)) == 0 && tcgetattr(slave, &tio) == 0;
    if (ok) {
        // Raw until the program sets the line up itself, so nothing is echoed or translated.
        cfmakeraw(&tio);
        // A non-blocking master lets WriteAll wait for room and for the stop together.
        // Close-on-exec keeps child processes from inheriting the line and holding it open after a
        // hang-up.
        ok = tcsetattr(slave, TCSANOW, &tio) == 0 &&
             fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK) == 0 &&
             fcntl(master, F_SETFD, FD_CLOEXEC) == 0 && fcntl(slave, F_SETFD, FD_CLOEXEC) == 0;
    }
    // Replace the link in one step, so the program never sees it missing or half made.
    const std::string temporary = linkPath + ".new";
    // A link left by an interrupted run would make symlink fail.
    unlink(temporary.c_str());
    ok = ok && symlink(name, temporary.c_str()) == 0;
    ok = ok && rename(temporary.c_str(), linkPath.c_str()) == 0;
    if (!ok) {
        unlink(temporary.c_str());
        close(master);
        close(slave);
        return false;
    }
    m_master = master;
    m_slave = slave;
    m_slavePath = name;
    m_link = linkPath;
    m_hungUp = false;
    // Forgets a frame the previous connection left half received.
    m_inFrame = false;
    m_frame.clear();
    try {
        m_thread = std::thread(&TesterSimulator::Run, this);
    } catch (const std::system_error&) {
        // The link and both descriptors already exist here, so the full shutdown is needed to undo
        // them.
        Shutdown(true);
        return false;
    }
    return true;
}

// Stops the worker, then closes the line. With removeLink false the claim and m_link survive for
// Reconnect.
void TesterSimulator::Shutdown(bool removeLink)
{
    if (m_thread.joinable()) {
        Signal(m_stop);
        // The descriptors may be closed only after the join, since the worker uses them without a
        // lock. The stop event is drained afterwards, or the next worker would end at once.
        m_thread.join();
        Drain(m_stop);
    }
    if (m_master >= 0)
        close(m_master);
    if (m_slave >= 0)
        close(m_slave);
    m_master = m_slave = -1;
    if (!removeLink)
        return;
    m_claim.Release();
    m_link.clear();
}

void TesterSimulator::SetAddress(unsigned address)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_address = address;
}

void TesterSimulator::SetIdentity(const Identity& identity)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_identity = identity;
}

void TesterSimulator::SetKeys(const SharedKeys& keys)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_keys = keys;
}

void TesterSimulator::SetStartStatus(int digit)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_startStatus = digit;
}

// Sets how many "FN" commands get "ER6" before the final answer: with 2, the third "FN" gets it.
// An accepted "ST" or an "AB" starts the count again.
void TesterSimulator::SetMeasuringRounds(int rounds)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_rounds = m_roundsLeft = rounds;
}

void TesterSimulator::SetFinal(FinalAnswer answer)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_final = std::move(answer);
}

void TesterSimulator::SetFinalAnswer(std::string fields)
{
    SetFinal(FinalAnswer::Status(std::move(fields)));
}

void TesterSimulator::SetPacing(bool paced)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_paced = paced;
}

void TesterSimulator::SetFrameLog(FrameLog log)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_log = std::move(log);
}

std::optional<OverhaulIV> TesterSimulator::CurrentIV() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_iv;
}

std::optional<VehicleData> TesterSimulator::CurrentVehicle() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_vehicle;
}

void TesterSimulator::SetResponder(Responder responder)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_responder = std::move(responder);
}

// Replies queue up per command and each serves one accepted frame. Those under the empty string
// serve a command whose own queue is empty.
void TesterSimulator::Script(const std::string& command, Reply reply)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_script[command].push_back(std::move(reply));
}

// The bytes go out as given, without framing or pacing. They are stored before the signal, so the
// woken worker finds them; several calls may be merged into one write.
void TesterSimulator::Send(std::string bytes)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_outbox += bytes;
    }
    Signal(m_wake);
}

std::vector<ReceivedFrame> TesterSimulator::Frames() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_frames;
}

// Counts frames whose handling is finished, rejected ones included, over the simulator's whole
// life. Once it returns true, the replies and log calls of those frames are done.
bool TesterSimulator::WaitForFrames(size_t count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_answered >= count; });
}

// An empty outbox is not enough: the worker empties it before it writes, and m_sending covers that
// gap.
bool TesterSimulator::WaitSent(int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_outbox.empty() && !m_sending; });
}

size_t TesterSimulator::Unread() const
{
    if (m_slave < 0)
        return 0;
    // Written bytes reach the line's input queue a moment later; a poll that finds the queue
    // empty waits for them, so a count of 0 means the program has read them all.
    pollfd fd{m_slave, POLLIN, 0};
    poll(&fd, 1, 0);
    int count = 0;
    if (ioctl(m_slave, FIONREAD, &count) != 0)
        return 0;
    return static_cast<size_t>(count);
}

// Runs on the worker thread until a stop, a failed write or a hang-up. The stop is looked at
// first, so it wins over pending work.
void TesterSimulator::Run()
{
    char buffer[512];
    while (!m_hungUp) {
        pollfd fds[3] = {{m_stop, POLLIN, 0}, {m_wake, POLLIN, 0}, {m_master, POLLIN, 0}};
        if (poll(fds, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[0].revents & POLLIN)
            return;
        if (fds[1].revents & POLLIN) {
            Drain(m_wake);
            std::string bytes;
            {
                // Taking the bytes and setting m_sending under one lock leaves no moment in which
                // WaitSent could take unsent bytes for sent.
                std::lock_guard<std::mutex> lock(m_lock);
                bytes.swap(m_outbox);
                m_sending = true;
            }
            const bool written = WriteAll(bytes);
            {
                std::lock_guard<std::mutex> lock(m_lock);
                m_sending = false;
            }
            // Comes before the failure check so that waiting callers wake in either case.
            m_changed.notify_all();
            if (!written)
                return;
        }
        // Tests for any event, not just input, so that read also meets and reports a hang-up or
        // error.
        if (fds[2].revents) {
            const ssize_t n = read(m_master, buffer, sizeof(buffer));
            if (n > 0) {
                for (ssize_t i = 0; i < n; ++i) {
                    if (!Feed(static_cast<uint8_t>(buffer[i])))
                        return;  // stopped or hung up
                }
            } else if ((n == 0 || (errno != EAGAIN && errno != EINTR)) && !Pause(100)) {
                return;  // a failing line repeats at once: pause instead of spinning
            }
        }
    }
}

// Builds one frame across as many reads as it takes: "x", STX, "A", STX, "B", ETX hands just "B"
// to Handle. False tells Run to end.
bool TesterSimulator::Feed(uint8_t byte)
{
    // A tester ignores what comes outside a frame; a second STX starts the frame again.
    if (byte == STX) {
        m_frame.clear();
        m_inFrame = true;
    } else if (m_inFrame && byte == ETX) {
        m_inFrame = false;
        return Handle(m_frame);
    } else if (m_inFrame) {
        m_frame += static_cast<char>(byte);
    }
    return true;
}

// Checks and records a frame, chooses its answer and sends it. The lock is released while sending
// and while calling the responder or the log, so slow output does not block other threads and
// callbacks may use the simulator.
bool TesterSimulator::Handle(const std::string& text)
{
    ReceivedFrame frame;
    frame.wire = STX + text + ETX;
    bool valid = false;
    // The last four characters are the CRC, so a shorter or equal text has no content to read.
    if (text.size() > 4) {
        const std::string content = text.substr(0, text.size() - 4);
        const size_t first = content.find(ETB);
        const size_t second = first == std::string::npos ? first : content.find(ETB, first + 1);
        if (second != std::string::npos) {
            // "FAR" ETB "007" ETB "ST" ETB "DAT" gives address "007", data from "ST" onwards and
            // command "ST". The parts are kept even when the CRC is wrong, so that the record and
            // the log show them.
            frame.address = content.substr(first + 1, second - first - 1);
            frame.data = content.substr(second + 1);
            frame.command = frame.data.substr(0, frame.data.find(ETB));
            valid = CrcText(content) == text.substr(text.size() - 4) &&
                    content.compare(0, first, "FAR") == 0 && first == 3;
        }
    }
    Reply reply;
    std::string body;
    Responder responder;
    size_t index;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const bool digits = frame.address.size() == 3 &&
                            std::isdigit(static_cast<unsigned char>(frame.address[0])) &&
                            std::isdigit(static_cast<unsigned char>(frame.address[1])) &&
                            std::isdigit(static_cast<unsigned char>(frame.address[2]));
        // The digit test runs first, so stoi cannot throw. 256 keeps a malformed address from
        // passing as 0, which is accepted whatever address is set.
        const unsigned address = digits ? static_cast<unsigned>(std::stoi(frame.address)) : 256;
        frame.accepted = valid && (address == 0 || address == m_address);
        // Only this thread adds frames, so the index still points at this one when its reply is
        // filled in later.
        index = m_frames.size();
        m_frames.push_back(frame);
        if (frame.accepted) {
            // Runs even when a scripted reply follows, so the state moves on regardless: a
            // scripted "FN" still uses up a measuring round.
            body = DefaultBody(frame, reply);
            responder = m_responder;
            // The command's own queue goes before the general one. A scripted reply replaces the
            // default one whole, including a silence or hang-up set by DefaultBody.
            for (const std::string& key : {frame.command, std::string()}) {
                auto queue = m_script.find(key);
                if (queue != m_script.end() && !queue->second.empty()) {
                    reply = std::move(queue->second.front());
                    queue->second.pop_front();
                    break;
                }
            }
        }
    }
    bool carryOn = true;
    if (frame.accepted) {
        if (responder) {
            // The responder's text replaces the default body, but a body set in a scripted reply
            // still wins, both in Transmit and in the record below.
            if (std::optional<std::string> own = responder(frame))
                body = *own;
        }
        carryOn = Transmit(reply, body);
        if (reply.kind == Reply::Kind::Frame || reply.kind == Reply::Kind::HangUp)
            frame.reply = reply.body.value_or(body);
    }
    FrameLog log;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_frames[index].reply = frame.reply;
        log = m_log;
    }
    if (log)
        log(frame);
    {
        // Raised last, because WaitForFrames takes it as the sign that the reply is stored and the
        // log has run.
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_answered;
    }
    m_changed.notify_all();
    return carryOn && !m_hungUp;
}

// Called with m_lock held, so it must not lock again. It returns the body and changes "own" only
// when the final answer is silence or a hang-up.
std::string TesterSimulator::DefaultBody(const ReceivedFrame& frame, Reply& own)
{
    const std::string& command = frame.command;
    const std::string echo = command + ETB;
    if (command == "ID")
        return echo + "DAT" + ETB + m_identity.Record();
    if (command == "ST")
        return echo + StartBody(frame);
    if (command == "FN") {
        if (m_roundsLeft > 0) {
            --m_roundsLeft;
            return echo + "ER6";
        }
        switch (m_final.kind) {
        case FinalAnswer::Kind::Status:
            return echo + m_final.status;
        case FinalAnswer::Kind::Results:
            return echo + ResultsBody();
        case FinalAnswer::Kind::Silence:
            own = Reply::Silence();
            return std::string();
        case FinalAnswer::Kind::HangUp:
            own = Reply::HangUpAfter(0);
            return std::string();
        }
    }
    if (command == "AB") {
        // Measuring starts over, while the vehicle and IV of the accepted start stay in force.
        m_roundsLeft = m_rounds;
        return echo + "ER0";
    }
    return echo + "ER9";
}

std::string TesterSimulator::StartBody(const ReceivedFrame& frame)
{
    // "ST" ETB "DAT" ETB the vehicle record; anything else is bad data.
    const wxArrayString fields = tester::SplitFields(platform::FromAnsi(frame.data), ETB);
    std::optional<VehicleData> vehicle;
    // The split must give exactly "ST", "DAT" and the record; a further ETB makes a fourth field
    // and the start is refused.
    if (fields.size() == 3 && fields[1] == "DAT")
        vehicle = ParseVehicleRecord(platform::ToAnsi(fields[2]));
    if (!vehicle)
        return "ER7";
    // A bad record is answered before this configured status is considered. Either refusal leaves
    // the vehicle and IV of an earlier start unchanged.
    if (m_startStatus != 0)
        return "ER" + std::to_string(m_startStatus);
    m_vehicle = vehicle;
    m_iv = DeriveOverhaulIV(m_keys, m_identity.serial, *vehicle);
    m_roundsLeft = m_rounds;
    return "ER0";
}

// Uses the vehicle and IV of the last accepted "ST", or default ones when there was none. Like
// DefaultBody, it relies on the caller's lock.
std::string TesterSimulator::ResultsBody()
{
    const std::string record = m_final.record.value_or(
        ResultRecord::For(m_vehicle.value_or(VehicleData())).Text());
    // Works on copies, so an altered key or IV spoils this one signature and not later answers.
    SharedKeys keys = m_keys;
    OverhaulIV iv = m_iv.value_or(OverhaulIV());
    switch (m_final.signature) {
    case FinalAnswer::Signature::Forged:
        // Inverts the AES key but leaves the authentication constant, so the digest is right and
        // only its encryption differs.
        for (uint8_t& byte : keys.aesKey)
            byte = static_cast<uint8_t>(~byte);
        break;
    case FinalAnswer::Signature::OtherIv:
        iv[0] ^= 0x01;
        break;
    default:
        break;
    }
    std::string signature = SignResults(keys, iv, record);
    // Drops one byte's two hex digits, leaving 62 of 64.
    if (m_final.signature == FinalAnswer::Signature::Truncated)
        signature.resize(signature.size() - 2);
    return "DAT" + std::string(1, ETB) + record + ETB + signature;
}

// False means the worker has to end, through a stop or a failed line. Silence returns before the
// delay, so it costs no time.
bool TesterSimulator::Transmit(const Reply& reply, const std::string& bodyText)
{
    if (reply.kind == Reply::Kind::Silence)
        return true;
    if (!Pause(reply.delayMs))
        return false;

    if (reply.kind == Reply::Kind::Flood) {
        if (!WriteAll(reply.before + STX))
            return false;
        return Repeat("ABCDEFGHIJKLMNOPQRSTUVWXYZ", reply.floodMs);  // never STX or ETX
    }
    if (reply.kind == Reply::Kind::Stream)
        return WriteAll(reply.before) && Repeat(reply.raw, reply.floodMs);

    std::string wire;
    if (reply.kind == Reply::Kind::Raw) {
        wire = reply.raw;
    } else {
        unsigned address;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            address = m_address;
        }
        const std::string text = reply.deviceClass.value_or("FAR") + ETB +
                                 reply.address.value_or(ThreeDigits(address)) + ETB +
                                 reply.body.value_or(bodyText);
        std::string crc = CrcText(text);
        if (reply.crc == Reply::Crc::LowerCase) {
            for (char& c : crc)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (reply.crc == Reply::Crc::Wrong) {
            // One more than the right value is always wrong; the cast turns FFFF + 1 into 0000.
            crc = Hex4(static_cast<uint16_t>(Crc16Ccitt(0xFFFF, text.data(), text.size()) + 1));
        }
        wire = reply.before + STX + text + crc + ETX;
        // The cut counts from the first byte sent, including any put before the frame. With none,
        // 5 leaves STX, "FAR" and ETB.
        if (reply.kind == Reply::Kind::HangUp && reply.hangUpAfter < wire.size())
            wire.resize(reply.hangUpAfter);
    }

    bool paced;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Read once, so a change of pacing takes effect from the next reply and not in the middle
        // of this one.
        paced = m_paced;
    }
    size_t offset = 0;
    for (size_t size : reply.pieces) {
        // Sizes beyond the end of the bytes are ignored, along with their pauses.
        if (offset >= wire.size())
            break;
        if (!Put(wire.substr(offset, size), paced) || !Pause(reply.pauseMs))
            return false;
        offset += size;
    }
    if (offset < wire.size() && !Put(wire.substr(offset), paced))
        return false;
    if (reply.kind == Reply::Kind::HangUp)
        HangUpLine();
    return true;
}

// Writes the bytes over and over, as fast as the line takes them, until the time is up; a
// write the line takes only in part goes on where it stopped, so the repetition stays exact.
bool TesterSimulator::Repeat(const std::string& bytes, int ms)
{
    // An empty text would never fill the chunk below.
    if (bytes.empty())
        return Pause(ms);
    std::string chunk;
    // The offset stays within the first copy, so each write still has more than 256 bytes to
    // offer.
    while (chunk.size() < 256 + bytes.size())
        chunk += bytes;
    size_t offset = 0;  // into the first copy
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              end - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return true;
        pollfd fds[2] = {{m_stop, POLLIN, 0}, {m_master, POLLOUT, 0}};
        if (poll(fds, 2, static_cast<int>(left)) <= 0)
            continue;
        if (fds[0].revents & POLLIN)
            return false;
        if (!(fds[1].revents & POLLOUT))
            continue;
        const ssize_t n = write(m_master, chunk.data() + offset, chunk.size() - offset);
        // The remainder finds the same place in the first copy: with "ABC", offset 1 and 256 bytes
        // written, 257 % 3 is 2, so the next write starts at "C".
        if (n > 0)
            offset = (offset + static_cast<size_t>(n)) % bytes.size();
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
    }
}

bool TesterSimulator::Put(const std::string& bytes, bool paced)
{
    if (!paced)
        return WriteAll(bytes);
    // One byte at a time, each when the line would have finished the one before.
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (!WriteAll(bytes.substr(i, 1)))
            return false;
        // Due times count from the start, so a late wake-up does not add to later ones: the first
        // byte ends at 1042 microseconds, the tenth at 10420.
        const auto due = start + std::chrono::microseconds(kByteMicros * long(i + 1));
        const auto left = due - std::chrono::steady_clock::now();
        if (left.count() <= 0)
            continue;
        const long micros =
            long(std::chrono::duration_cast<std::chrono::microseconds>(left).count());
        const timespec wait{micros / 1000000, (micros % 1000000) * 1000};
        pollfd fd{m_stop, POLLIN, 0};
        // ppoll takes nanoseconds, where poll's whole milliseconds are too coarse for a 1.042 ms
        // byte. A stop also ends the wait.
        if (ppoll(&fd, 1, &wait, nullptr) > 0)
            return false;  // stopped
    }
    return true;
}

// Carries on after partial writes until everything is taken. It has no time limit: if the program
// does not read, only a stop or an error ends the wait.
bool TesterSimulator::WriteAll(const std::string& bytes)
{
    size_t offset = 0;
    while (offset < bytes.size()) {
        const ssize_t n = write(m_master, bytes.data() + offset, bytes.size() - offset);
        if (n > 0) {
            offset += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        // The line is full (the program is not reading): wait for room or the stop.
        pollfd fds[2] = {{m_stop, POLLIN, 0}, {m_master, POLLOUT, 0}};
        if (poll(fds, 2, -1) < 0 && errno != EINTR)
            return false;
        if (fds[0].revents & POLLIN)
            return false;
    }
    return true;
}

// Sleeps on the stop event, so a stop cuts the wait short and gives false. A time of zero or less
// returns true without looking at the event.
bool TesterSimulator::Pause(int ms)
{
    if (ms <= 0)
        return true;
    pollfd fd{m_stop, POLLIN, 0};
    return poll(&fd, 1, ms) == 0;
}

void TesterSimulator::HangUpLine()
{
    // The program's side now reads end of file or errors until it closes the port.
    close(m_master);
    close(m_slave);
    // Marks both as closed so that Shutdown does not close them again. The link stays in place
    // until Stop removes it or Reconnect points it at a new terminal.
    m_master = m_slave = -1;
    m_hungUp = true;
}

}  // namespace testersim
