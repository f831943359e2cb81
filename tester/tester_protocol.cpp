#include "tester/tester_protocol.h"

#include <chrono>

#include "platform/codepage.h"
#include "platform/wtoi.h"
#include "tester/crc16.h"
#include "tester/serial_port.h"

namespace {

constexpr size_t kCrcDigits = 4;
// "FAR", ETB, three digits, ETB and the CRC make 12: anything up to 10 cannot be a reply.
constexpr size_t kShortestReply = 11;

wxString CrcOf(const wxString& text)
{
    const std::string bytes = platform::ToAnsi(text);
    Crc16CcittReset();
    return wxString::Format("%04X", static_cast<unsigned>(
                                        Crc16CcittUpdate(bytes.data(), bytes.size())));
}

}  // namespace

TesterProtocol::TesterProtocol()
{
    Crc16CcittReset();
}

TesterProtocol::~TesterProtocol() = default;

bool TesterProtocol::OpenPort(unsigned char port)
{
    m_port.reset();
    m_port = std::make_unique<SerialPort>(this);
    return m_port->Open(port, 9600, 8, 0, 0, 0);
}

int TesterProtocol::SendCommand(const wxString& command, wxString& answer, int timeoutMs)
{
    if (!m_port || !m_port->IsOpen())
        return NotOpen;
    // Whatever an earlier reply left behind, here or in the driver, is not this reply.
    m_port->Purge();

    wxString frame;
    frame << STX << "FAR" << ETB << wxString::Format("%03u", unsigned(m_address)) << ETB
          << command;
    frame << CrcOf(frame.Mid(1)) << ETX;
    // A command the code page cannot carry converts to nothing and nothing goes out; the
    // missing reply then ends the exchange, as a lost frame would.
    const std::string bytes = platform::ToAnsi(frame);
    m_port->Write(bytes.data(), bytes.size());

    wxString reply;
    if (!ReceiveFrame(reply, timeoutMs))
        return Timeout;
    if (reply.length() < kShortestReply)
        return TooShort;
    if (reply.BeforeFirst(ETB) != "FAR")
        return WrongClass;
    if (m_address != 0) {
        const wxString address = reply.AfterFirst(ETB).BeforeFirst(ETB);
        if (platform::wtoi(address) != m_address)
            return WrongAddress;
    }
    answer = reply.Left(reply.length() - kCrcDigits);
    return CrcOf(answer) == reply.Right(kCrcDigits) ? Ok : WrongCrc;
}

bool TesterProtocol::ReceiveFrame(wxString& text, int timeoutMs)
{
    if (!m_port || !m_port->IsOpen())
        return false;
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    wxString collected;
    bool started = false;
    for (;;) {
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        if (elapsed >= timeoutMs)
            return false;
        if (m_port->IsEmpty()) {
            // Sleep until the receiving thread delivers or the limit passes; the limit is
            // tested again before the byte is taken.
            m_port->WaitForData(static_cast<int>(timeoutMs - elapsed));
            continue;
        }
        const uint8_t byte = m_port->GetByte();
        if (byte == STX) {
            collected.clear();
            started = true;
        } else if (!started) {
            continue;
        } else if (byte == ETX) {
            text = collected;
            return true;
        } else if (byte < 0x80) {
            collected += wxUniChar(byte);
        } else {
            const char raw = static_cast<char>(byte);
            collected += platform::FromAnsi(&raw, 1);
        }
    }
}
