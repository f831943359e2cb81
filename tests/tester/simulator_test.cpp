// The simulated tester's own behaviour, which the measurement and settings tests build on.
#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "simulated_tester.h"
#include "support/test_support.h"
#include "tester/tester_protocol.h"

using testersim::Reply;

namespace {

// ETB (0x17), the separator between the parts of a frame's text. It is a one-character string so
// that it joins with + to the literals around it.
const std::string E(1, '\x17');

// Runs one exchange and folds both outcomes into a single string: the answer's bytes on Ok,
// otherwise "code " and the number. A failed exchange therefore shows its result code in the
// EXPECT_EQ message instead of an empty answer.
std::string Exchange(TesterProtocol& link, const std::string& command)
{
    wxString answer;
    const int code = link.SendCommand(platform::FromAnsi(command), answer, 1000);
    if (code != TesterProtocol::Ok)
        return "code " + std::to_string(code);
    return platform::ToAnsi(answer);
}

}  // namespace

class SimulatorTest : public LinkedTester {
protected:
    // What each normal reply begins with: device class and address. The CRC is not part of the
    // expected texts, since the link hands over the answer without it.
    const std::string head = "FAR" + E + "001" + E;
};

TEST_F(SimulatorTest, IdentifiesItselfWithSevenFields)
{
    testersim::Identity identity;
    identity.manufacturer = "Maker";
    identity.expiry = "31122030";
    identity.protocol = "200";
    tester.SetIdentity(identity);
    const std::string rs(1, '\x1e');
    // Only manufacturer, expiry and protocol were set above; the other four fields come from the
    // defaults of Identity.
    EXPECT_EQ(head + "ID" + E + "DAT" + E + "Maker" + rs + "SIM-1" + rs + "OM-0001" + rs +
                  "SN000001" + rs + "31122030" + rs + "1.0.0" + rs + "200",
              Exchange(link, "ID"));
}

TEST_F(SimulatorTest, StartThenMeasuringRoundsThenFinalStatus)
{
    const std::string rs(1, '\x1e');
    const std::string start = "ST" + E + "DAT" + E + "AB123CD" + rs + "ZFA123" + rs + "01022026" +
                              rs + "L" + rs + "80" + rs + "2" + rs + "M" + rs + "M";
    tester.SetMeasuringRounds(2);
    EXPECT_EQ(head + "ST" + E + "ER0", Exchange(link, start));
    // The recorded data is the command with its arguments, without class, address or CRC.
    EXPECT_EQ(start, tester.Frames().back().data);
    EXPECT_EQ(head + "FN" + E + "ER6", Exchange(link, "FN"));
    EXPECT_EQ(head + "FN" + E + "ER6", Exchange(link, "FN"));
    EXPECT_EQ(head + "FN" + E + "ER3", Exchange(link, "FN"));
    EXPECT_EQ(head + "FN" + E + "ER3", Exchange(link, "FN"));  // the final answer stays

    // A final answer supplied by the test replaces the status; a new start rearms the rounds.
    tester.SetFinalAnswer("DAT" + E + "record" + E + std::string(64, 'A'));
    EXPECT_EQ(head + "ST" + E + "ER0", Exchange(link, start));
    EXPECT_EQ(head + "FN" + E + "ER6", Exchange(link, "FN"));
    // Uses up the second of the two measuring rounds, so the next "FN" gets the final answer.
    Exchange(link, "FN");
    EXPECT_EQ(head + "FN" + E + "DAT" + E + "record" + E + std::string(64, 'A'),
              Exchange(link, "FN"));

    tester.SetStartStatus(3);
    EXPECT_EQ(head + "ST" + E + "ER3", Exchange(link, start));
}

TEST_F(SimulatorTest, ScriptsApplyPerCommandInOrderAndResponderComputesBodies)
{
    tester.Script("FN", Reply::Normal().WithBody("FN" + E + "ER1"));
    tester.Script("", Reply::Normal().WithBody("any"));
    EXPECT_EQ(head + "any", Exchange(link, "ID"));  // only the catch-all matches "ID"
    // The "FN" script was still queued, as the "ID" before it took only the script that matched
    // it.
    EXPECT_EQ(head + "FN" + E + "ER1", Exchange(link, "FN"));
    EXPECT_EQ(head + "FN" + E + "ER3", Exchange(link, "FN"));  // scripts used up

    // Returning nullopt leaves the command to the simulator's usual answer, as the "AB" exchange
    // below shows.
    tester.SetResponder([](const testersim::ReceivedFrame& frame) -> std::optional<std::string> {
        if (frame.command != "ST")
            return std::nullopt;
        return "ST" + E + "ER" + std::to_string(frame.data.size());
    });
    // "ST", ETB and "XY" make 2 + 1 + 2 = 5 bytes, hence ER5.
    EXPECT_EQ(head + "ST" + E + "ER5", Exchange(link, "ST" + E + "XY"));
    EXPECT_EQ(head + "AB" + E + "ER0", Exchange(link, "AB"));
}

TEST_F(SimulatorTest, IgnoresFramesATesterWouldReject)
{
    SerialPort serial(nullptr);
    link.OpenPort(0);  // let go of the port so the raw frames below can be written
    ASSERT_TRUE(serial.Open(static_cast<uint8_t>(port), 9600, 8, 0, 0, 0));
    const std::string stx(1, '\x02'), etx(1, '\x03');
    // The right CRC for this "ID" request is 3E43, in upper case; the first two frames differ from
    // a good one in nothing else.
    const std::string frames[] = {
        stx + "FAR" + E + "001" + E + "ID" + "3E44" + etx,  // CRC off by one
        stx + "FAR" + E + "001" + E + "ID" + "3e43" + etx,  // CRC in lower case
        stx + "FAX" + E + "001" + E + "ID" + "0000" + etx,  // not for a FAR device
        stx + "FA" + etx,                                    // too short to hold a CRC
    };
    for (const std::string& frame : frames)
        ASSERT_TRUE(serial.Write(frame.data(), frame.size()));
    // Rejected frames are recorded too, so waiting for four proves that each was taken in before
    // the silence is checked.
    ASSERT_TRUE(tester.WaitForFrames(4, 5000));
    for (const testersim::ReceivedFrame& frame : tester.Frames())
        EXPECT_FALSE(frame.accepted) << frame.wire;
    EXPECT_FALSE(serial.WaitForData(200));
}

TEST_F(SimulatorTest, CountsUnreadBytesAndStreamsItsBytesOverAndOver)
{
    link.OpenPort(0);  // nobody reads the line now
    const std::string waiting(100, 'u');
    tester.Send(waiting);
    ASSERT_TRUE(tester.WaitSent(5000));
    // With nobody reading, all 100 bytes must show up as unread; taking them below brings the
    // count back to 0.
    EXPECT_TRUE(testing_support::WaitUntil([&] { return tester.Unread() == waiting.size(); }))
        << tester.Unread();

    SerialPort serial(nullptr);
    ASSERT_TRUE(serial.Open(static_cast<uint8_t>(port), 9600, 8, 0, 0, 0));
    EXPECT_EQ(waiting, TakeBytes(serial, waiting.size()));
    EXPECT_EQ(0u, tester.Unread());

    // Far longer than the case: the simulator stops streaming when it is stopped.
    tester.Script("ID", Reply::Stream("abc", 60000));
    // The literal is split because a hex escape takes in every hex digit after it: "\x02FAR" would
    // read F and A as part of the number.
    const std::string id("\x02" "FAR\x17" "001\x17" "ID3E43\x03");
    ASSERT_TRUE(serial.Write(id.data(), id.size()));
    std::string expected;
    // Ends at exactly 900 bytes, 300 repeats of "abc", so the comparison also catches a byte lost
    // or doubled where one repeat meets the next.
    while (expected.size() < 900)
        expected += "abc";
    EXPECT_EQ(expected, TakeBytes(serial, expected.size()));
}
