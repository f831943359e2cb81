// The tester's replies as they arrive on the line. The fuzzer's bytes are the tester's side of
// one overhaul: a pseudo-terminal stands in for the serial port (the program opens its slave
// through ports/COM<n>, as it opens a real one), and a thread on the master answers each
// command frame the program sends with the next piece of the input, up to and including its
// next ETX. The program's side runs as at a station: "ID", "ST", then "FN" while the tester
// says it is measuring, each answer going to its reader, and the results record to its parser.
//
// The readers are given the reply text also when its CRC is wrong (SendCommand hands it back
// unchecked then): a tester may send any text under a right CRC, and a fuzzer rarely finds one.

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pty.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>
#include <wx/datetime.h>

#include "fuzz_support.h"
#include "measurement/overhaul.h"
#include "port_claim.h"
#include "results_invariant.h"
#include "support/sample_records.h"
#include "tester/fields.h"
#include "tester/tester_protocol.h"

namespace {

// Long enough for a reply written at once to arrive on a loaded machine. A reply without an STX
// before its ETX (or without an ETX, as the input's last may be) ends in a timeout however long
// the wait: it gets a short one, so that such inputs cost little and the fuzzer keeps its speed.
constexpr int kReplyTimeoutMs = 25;
constexpr int kUnframedTimeoutMs = 5;
constexpr int kMaxPolls = 6;

class LineStandIn {
public:
    bool Open()
    {
        if (!m_claim.ClaimFree())
            return false;
        int slave = -1;
        char name[256];
        if (openpty(&m_master, &slave, name, nullptr, nullptr) != 0)
            return false;
        m_slave = slave;  // kept open: the line stays up while the program reopens its side
        fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
        if (symlink(name, m_claim.EntryPath().c_str()) != 0)
            return false;
        m_thread = std::thread(&LineStandIn::Run, this);
        return true;
    }

    unsigned Port() const { return m_claim.Port(); }

    // The replies for the next exchanges, one per command frame.
    void Load(std::vector<std::string> replies)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_replies = std::move(replies);
        m_next = 0;
        m_answered = 0;
    }

    // Waits until the reply to the given number of commands is on the line, so that no reply
    // falls into a later exchange.
    void WaitAnswered(size_t commands)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_changed.wait_for(lock, std::chrono::milliseconds(200),
                           [&] { return m_answered >= commands; });
    }

private:
    void Run()
    {
        char buffer[512];
        for (;;) {
            pollfd fd{m_master, POLLIN, 0};
            if (poll(&fd, 1, 1000) <= 0)
                continue;
            const ssize_t n = read(m_master, buffer, sizeof buffer);
            if (n <= 0) {
                usleep(1000);
                continue;
            }
            for (ssize_t i = 0; i < n; ++i)
                if (buffer[i] == TesterProtocol::ETX)
                    Answer();
        }
    }

    void Answer()
    {
        std::string reply;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_next < m_replies.size())
                reply = m_replies[m_next++];
        }
        // A line without flow control: what the other side cannot take at once is lost.
        size_t done = 0;
        while (done < reply.size()) {
            const ssize_t n = write(m_master, reply.data() + done, reply.size() - done);
            if (n > 0) {
                done += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            pollfd fd{m_master, POLLOUT, 0};
            if (poll(&fd, 1, 5) <= 0)
                break;
        }
        std::lock_guard<std::mutex> guard(m_lock);
        ++m_answered;
        m_changed.notify_all();
    }

    testersim::PortClaim m_claim;
    int m_master = -1;
    int m_slave = -1;
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_replies;
    size_t m_next = 0;
    size_t m_answered = 0;
};

LineStandIn* g_line = nullptr;
TesterProtocol* g_protocol = nullptr;
overhaul::TesterKeys g_keys;

// The input cut after each ETX: one reply per command.
std::vector<std::string> Replies(const uint8_t* data, size_t size)
{
    std::vector<std::string> replies;
    size_t start = 0;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == static_cast<uint8_t>(TesterProtocol::ETX)) {
            replies.emplace_back(reinterpret_cast<const char*>(data) + start, i + 1 - start);
            start = i + 1;
        }
    }
    if (start < size)
        replies.emplace_back(reinterpret_cast<const char*>(data) + start, size - start);
    return replies;
}

// One exchange; the reader gets the text when there is one.
bool Exchange(const wxString& command, const std::vector<std::string>& replies, wxString& answer,
              size_t& commands)
{
    answer.clear();
    const std::string& reply = commands < replies.size() ? replies[commands] : std::string();
    const bool framed = !reply.empty() && reply.back() == TesterProtocol::ETX &&
                        reply.find(TesterProtocol::STX) != std::string::npos;
    const int result = g_protocol->SendCommand(command, answer,
                                               framed ? kReplyTimeoutMs : kUnframedTimeoutMs);
    g_line->WaitAnswered(++commands);
    if (result == TesterProtocol::Ok)
        FUZZ_CHECK(answer.StartsWith("FAR"), fuzz::Show(answer));
    return result == TesterProtocol::Ok || result == TesterProtocol::WrongCrc;
}

// The record's results when it parses; the fuzzer rarely signs one, so any record that parses
// goes into the results files below.
bool ParseRecord(const wxString& record, MeasureResults& parsed)
{
    const wxDateTime start(17, wxDateTime::Dec, 2026, 10, 0, 0);
    const wxDateTime now(17, wxDateTime::Dec, 2026, 10, 5, 30);
    MeasureResults results;
    wxArrayString notes;
    if (!overhaul::ParseResults(record, start, now, "MARIO ROSSI", results, notes))
        return false;
    parsed = results;
    return true;
}

// The results file of each generation for the identified tester: the tester's texts are not
// signed and must not add a line to it.
void WriteResultsFiles(const DeviceInfo identified[2], const bool valid[2],
                       const VehicleInfo& vehicle, const MeasureResults& results)
{
    static const wxString keys = wxString(TAVO_FIXTURES_DIR) + "/crypto/rsa1024";
    static const std::vector<std::string> firstStarts = [] {
        wxTextFile format;
        DeviceInfo device;
        overhaul::AppendFirstGenerationLines(format, device, MeasureResults());
        return fuzz::LineStarts(format);
    }();
    static const std::vector<std::string> secondStarts = [&vehicle] {
        wxTextFile format;
        DeviceInfo device;
        overhaul::AppendSecondGenerationLines(format, vehicle, device, MeasureResults(),
                                              wxString(), keys);
        return fuzz::LineStarts(format);
    }();
    if (valid[0]) {
        wxTextFile lines;
        overhaul::AppendFirstGenerationLines(lines, identified[0], results);
        fuzz::CheckResultsFile(lines, firstStarts);
    }
    if (valid[1]) {
        wxTextFile lines;
        FUZZ_CHECK(overhaul::AppendSecondGenerationLines(lines, vehicle, identified[1], results,
                                                         wxString(), keys) == overhaul::SIGN_OK,
                   "the test key did not sign");
        fuzz::CheckResultsFile(lines, secondStarts);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Init("fuzz_tester_reply");
    g_line = new LineStandIn;
    if (!g_line->Open())
        fuzz::Fail("no pseudo-terminal for the line");
    g_protocol = new TesterProtocol;
    if (!g_protocol->OpenPort(static_cast<unsigned char>(g_line->Port())))
        fuzz::Fail("the program cannot open the stand-in port");
    for (int i = 0; i < 16; ++i)
        g_keys.aesKey[i] = static_cast<uint8_t>(0x10 + i);
    for (int i = 0; i < 32; ++i)
        g_keys.authConstant[i] = static_cast<uint8_t>(0xA0 + i);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string> replies = Replies(data, size);
    g_line->Load(replies);
    size_t commands = 0;
    wxString answer;

    // "ID": both generations read the same answer.
    DeviceInfo device;
    DeviceInfo identified[2];
    bool valid[2] = {false, false};
    if (Exchange("ID", replies, answer, commands)) {
        for (bool second : {false, true}) {
            DeviceInfo read;
            wxString protocol;
            overhaul::SetExchangeFormat(second, read);
            // A record that was read, even one the start then refuses, goes into the files.
            valid[second] = overhaul::ReadIdentification(answer, second, read, protocol) !=
                            overhaul::IDENT_NO_RECORD;
            identified[second] = read;
            overhaul::IsValidExpiryDate(read.DataScadenza);
            overhaul::IsCalibrationOverdue(read.DataScadenza,
                                           wxDateTime(17, wxDateTime::Dec, 2026, 10, 0, 0));
            overhaul::LocaleDate(read.DataScadenza);
            if (!second)
                device = read;
        }
    }
    MeasureResults results;
    if (commands >= replies.size()) {
        WriteResultsFiles(identified, valid, samples::Car(), results);
        return 0;
    }

    // "ST", then the IV both sides derive.
    const VehicleInfo vehicle = samples::Car();
    if (Exchange(overhaul::BuildStartCommand(vehicle), replies, answer, commands)) {
        const int status = overhaul::ReadStartAnswer(answer);
        FUZZ_CHECK(status == -4 || (status >= 0 && status <= 9), std::to_string(status));
    }
    uint8_t iv[16];
    overhaul::ComputeOverhaulIV(g_keys.authConstant, device, vehicle, iv);

    // "FN" while the tester measures.
    for (int round = 0; round < kMaxPolls && commands < replies.size(); ++round) {
        if (!Exchange("FN", replies, answer, commands))
            continue;
        const overhaul::PollAnswer read = overhaul::ReadPollAnswer(answer, g_keys, iv);
        if (read.status == overhaul::PollStatus::Results) {
            ParseRecord(read.record, results);
            break;
        }
        // A forged or damaged signature still carries a record: the parser takes any text.
        const wxArrayString fields = tester::SplitFields(answer, TesterProtocol::ETB);
        if (fields.size() >= 5 && fields[3] == "DAT")
            ParseRecord(fields[4], results);
        if (read.status != overhaul::PollStatus::Measuring)
            break;
    }
    WriteResultsFiles(identified, valid, vehicle, results);
    return 0;
}
