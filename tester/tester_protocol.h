#pragma once
// One link to the headlight tester: frames a command, sends it, waits for the reply frame and
// checks it. Frames run STX, "FAR", ETB, the three-digit device address, ETB, the command's
// fields, four upper-case hex digits of CRC-16/CCITT-FALSE, ETX.

#include <memory>
#include <wx/string.h>

class SerialPort;

class TesterProtocol {
public:
    // Control bytes of the frames; data records inside a field are separated by RS.
    static constexpr char STX = 0x02;
    static constexpr char ETX = 0x03;
    static constexpr char ETB = 0x17;
    static constexpr char RS = 0x1E;

    // Result codes of SendCommand.
    enum Result {
        Ok = 0,
        NotOpen = 1,        // no open port; nothing was sent
        Timeout = 2,        // no complete reply frame in time
        Nak = 3,            // kept for the tester's negative acknowledgement; never produced here
        WrongClass = 4,     // the reply's first field is not "FAR"
        WrongAddress = 5,   // the reply's address differs (checked when the address is not 0)
        WrongCrc = 6,
        TooShort = 7        // reply text of 10 characters or fewer
    };

    TesterProtocol();
    ~TesterProtocol();
    TesterProtocol(const TesterProtocol&) = delete;
    TesterProtocol& operator=(const TesterProtocol&) = delete;

    // Replaces the port object with a new one opened at 9600 baud 8N1; the object stays even
    // when the open fails (SendCommand then returns NotOpen).
    bool OpenPort(unsigned char port);

    // One exchange. The answer is the reply without STX, CRC and ETX; it is written only with
    // Ok and WrongCrc (then it holds the unchecked text, which must not be used).
    int SendCommand(const wxString& command, wxString& answer, int timeoutMs);

    // Collects one frame between STX and ETX; a later STX restarts it. The time limit is
    // tested before every byte.
    bool ReceiveFrame(wxString& text, int timeoutMs);

    // The tester's device address; 0 means any tester (frames carry "000", replies are not
    // compared).
    unsigned char m_address = 0;

private:
    std::unique_ptr<SerialPort> m_port;
};
