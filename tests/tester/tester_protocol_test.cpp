#include <chrono>
#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "simulated_tester.h"
#include "tester/crc16.h"
#include "tester/tester_protocol.h"

using testersim::Reply;

namespace {

const std::string ETB_(1, '\x17');
const std::string STX_(1, '\x02');
const std::string ETX_(1, '\x03');

wxString Text(const std::string& bytes)
{
    return platform::FromAnsi(bytes);
}

std::string WithCrc(const std::string& text)
{
    char crc[8];
    std::snprintf(crc, sizeof(crc), "%04X", Crc16Ccitt(0xFFFF, text.data(), text.size()));
    return text + crc;
}

long long MsSince(std::chrono::steady_clock::time_point start)
{
    const auto took = std::chrono::steady_clock::now() - start;
    return std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
}

// The window's thread waits in an exchange, so whatever the tester does, the exchange ends by
// its limit: twice the limit leaves room for a slow machine, none for a limit that starts again.
void ExpectWithinTwice(int limitMs, std::chrono::steady_clock::time_point start)
{
    const long long took = MsSince(start);
    EXPECT_LT(took, 2 * limitMs) << "the exchange took " << took << " ms, its limit is " << limitMs
                                 << " ms";
}

}  // namespace

class TesterProtocolTest : public LinkedTester {
protected:
    // The tester's usual answer to "ID".
    const std::string identification = "FAR" + ETB_ + "001" + ETB_ + "ID" + ETB_ + "DAT" +
                                       ETB_ + testersim::Identity().Record();
};

TEST_F(TesterProtocolTest, IdentificationRequestGoesOutByteForByte)
{
    wxString answer;
    ASSERT_EQ(TesterProtocol::Ok, link.SendCommand("ID", answer, 1000));
    const std::string expected("\x02\x46\x41\x52\x17\x30\x30\x31\x17\x49\x44\x33\x45\x34\x33\x03",
                               16);
    ASSERT_EQ(1u, tester.Frames().size());
    EXPECT_EQ(expected, tester.Frames()[0].wire);
    EXPECT_EQ(Text(identification), answer);

    // Address 0 asks any tester: the frame carries "000".
    link.m_address = 0;
    ASSERT_EQ(TesterProtocol::Ok, link.SendCommand("ID", answer, 1000));
    EXPECT_EQ(WithCrc("FAR" + ETB_ + "000" + ETB_ + "ID"),
              tester.Frames()[1].wire.substr(1, tester.Frames()[1].wire.size() - 2));
}

TEST(TesterProtocolWithoutPort, AnswersNotOpenAndSendsNothing)
{
    TesterProtocol link;
    wxString answer = "kept";
    EXPECT_EQ(TesterProtocol::NotOpen, link.SendCommand("ID", answer, 1000));
    EXPECT_FALSE(link.OpenPort(0));
    EXPECT_EQ(TesterProtocol::NotOpen, link.SendCommand("ID", answer, 1000));
    EXPECT_EQ("kept", answer);
}

// Each shape the tester's reply can take on the wire, and what the exchange makes of it.
TEST_F(TesterProtocolTest, EveryReplyShapeEndsInItsResultCode)
{
    const std::string& idText = identification;
    const std::string crcText = WithCrc(idText).substr(idText.size());
    const bool crcHasLetter = crcText.find_first_of("ABCDEF") != std::string::npos;
    std::string lowerText = idText;
    if (!crcHasLetter)
        lowerText = "FAR" + ETB_ + "001" + ETB_ + "ID" + ETB_ + "DAT" + ETB_ + "x";
    std::string lowerCrc = WithCrc(lowerText).substr(lowerText.size());
    ASSERT_NE(lowerCrc.find_first_of("ABCDEF"), std::string::npos);
    for (char& c : lowerCrc)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

    struct Case {
        const char* what;
        Reply reply;
        int code;
        std::string answer;  // expected answer; "-" = left as it was
    };
    const std::string kept = "-";
    const Case cases[] = {
        {"plain reply", Reply::Normal(), TesterProtocol::Ok, idText},
        {"reply in pieces with pauses", Reply::Normal().Split({1, 4, 9, 3}, 40),
         TesterProtocol::Ok, idText},
        {"stray bytes and an ETX before STX",
         Reply::Normal().Preceded(std::string("\x03junk\x17\x03", 7)), TesterProtocol::Ok,
         idText},
        {"a frame start that is abandoned for a second STX",
         Reply::Normal().Preceded(STX_ + "FAR" + ETB_ + "00"), TesterProtocol::Ok, idText},
        {"STX A STX B ETX delivers B", Reply::Raw(STX_ + "A" + STX_ + "B" + ETX_),
         TesterProtocol::TooShort, kept},
        {"no reply", Reply::Silence(), TesterProtocol::Timeout, kept},
        {"frame never ends", Reply::Raw(STX_ + idText), TesterProtocol::Timeout, kept},
        {"last piece arrives after the limit", Reply::Normal().Split({20}, 600),
         TesterProtocol::Timeout, kept},
        {"flood without ETX", Reply::Flood(600), TesterProtocol::Timeout, kept},
        {"wrong CRC", Reply::Normal().WithCrc(Reply::Crc::Wrong), TesterProtocol::WrongCrc,
         idText},
        {"CRC in lower-case hex", Reply::Raw(STX_ + lowerText + lowerCrc + ETX_),
         TesterProtocol::WrongCrc, lowerText},
        {"other address", Reply::Normal().WithAddress("002"), TesterProtocol::WrongAddress,
         kept},
        {"lower-case class", Reply::Normal().WithClass("far"), TesterProtocol::WrongClass, kept},
        {"class with a further letter", Reply::Normal().WithClass("FARX"),
         TesterProtocol::WrongClass, kept},
        {"no ETB at all", Reply::Raw(STX_ + "FAR001IDDATXYZ" + ETX_), TesterProtocol::WrongClass,
         kept},
        {"ten characters", Reply::Raw(STX_ + "FAR" + ETB_ + "001" + ETB_ + "A" + ETX_),
         TesterProtocol::TooShort, kept},
        {"eleven characters go on to the checks",
         Reply::Raw(STX_ + "FAR" + ETB_ + "001" + ETB_ + "ABC" + ETX_), TesterProtocol::WrongCrc,
         "FAR" + ETB_ + "001"},
        {"Windows-1252 letter and a zero byte in the reply",
         Reply::Normal().WithBody("ID" + ETB_ + "DAT" + ETB_ + std::string("Caf\xe9\0z", 6)),
         TesterProtocol::Ok,
         "FAR" + ETB_ + "001" + ETB_ + "ID" + ETB_ + "DAT" + ETB_ + std::string("Caf\xe9\0z", 6)},
    };
    size_t frames = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tester.Script("ID", c.reply);
        wxString answer = "before";
        // Short where the time-out is the point, generous where a reply must get through.
        const int limit = c.code == TesterProtocol::Timeout ? 300 : 2000;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(c.code, link.SendCommand("ID", answer, limit));
        ExpectWithinTwice(limit, start);
        EXPECT_EQ(c.answer == kept ? wxString("before") : Text(c.answer), answer);
        // The tester has finished this reply before the next case starts.
        ASSERT_TRUE(tester.WaitForFrames(++frames, 5000));
    }
}

// A tester that keeps sending long after the limit, in each way that never completes a frame.
// Each case runs alone: the simulator is still sending when the case ends.
struct EndlessSender {
    const char* name;
    Reply reply;
};

void PrintTo(const EndlessSender& sender, std::ostream* os) { *os << sender.name; }

constexpr int kSenderLimitMs = 300;
constexpr int kSendingMs = 10 * kSenderLimitMs;

const EndlessSender kEndlessSenders[] = {
    {"FrameThatNeverEnds", Reply::Flood(kSendingMs)},
    {"BytesThatNeverStartAFrame", Reply::Stream("noise\r\n", kSendingMs)},
    {"FrameBegunAgainAndAgain", Reply::Stream(STX_ + "FAR" + ETB_ + "001" + ETB_, kSendingMs)},
};

class TesterKeepsSending : public LinkedTester,
                           public ::testing::WithParamInterface<EndlessSender> {};

TEST_P(TesterKeepsSending, ExchangeStillEndsByItsLimit)
{
    tester.Script("ID", GetParam().reply);
    wxString answer = "kept";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(TesterProtocol::Timeout, link.SendCommand("ID", answer, kSenderLimitMs));
    ExpectWithinTwice(kSenderLimitMs, start);
    EXPECT_EQ("kept", answer);
}

INSTANTIATE_TEST_SUITE_P(Tester, TesterKeepsSending, ::testing::ValuesIn(kEndlessSenders),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TesterProtocolTest, AddressRules)
{
    struct Case {
        int ourAddress;
        const char* theirs;
        int code;
    };
    const Case cases[] = {
        {1, "001", TesterProtocol::Ok},          {1, "1", TesterProtocol::Ok},
        {1, "1A", TesterProtocol::Ok},           {1, " +01", TesterProtocol::Ok},
        {1, "002", TesterProtocol::WrongAddress}, {1, "000", TesterProtocol::WrongAddress},
        {1, "", TesterProtocol::WrongAddress},   {0, "002", TesterProtocol::Ok},
        {0, "xyz", TesterProtocol::Ok},          {0, "", TesterProtocol::Ok},
    };
    size_t frames = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ourAddress << " vs '" << c.theirs << "'");
        link.m_address = static_cast<unsigned char>(c.ourAddress);
        tester.Script("ID", Reply::Normal().WithAddress(c.theirs));
        wxString answer;
        EXPECT_EQ(c.code, link.SendCommand("ID", answer, 1000));
        ASSERT_TRUE(tester.WaitForFrames(++frames, 5000));
    }
}

TEST_F(TesterProtocolTest, TesterWithAnotherAddressStaysSilent)
{
    link.m_address = 2;  // the simulated tester is number 1: it ignores the frame
    wxString answer;
    EXPECT_EQ(TesterProtocol::Timeout, link.SendCommand("ID", answer, 300));
    ASSERT_TRUE(tester.WaitForFrames(1, 5000));
    EXPECT_FALSE(tester.Frames()[0].accepted);
}

TEST_F(TesterProtocolTest, TimeOutWaitsTheFullLimit)
{
    tester.Script("ID", Reply::Silence());
    wxString answer = "kept";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(TesterProtocol::Timeout, link.SendCommand("ID", answer, 400));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
    EXPECT_EQ("kept", answer);
}

// A reply begun late must not buy the tester a fresh limit for the rest of it: the wait for each
// byte is what is left of the one limit. The frame starts at 80 % of the limit, so a limit that
// started again would end near 180 %; the bound lies halfway, which leaves a loaded machine
// 600 ms to wake the waiting thread and still fails a restarted limit by as much.
TEST_F(TesterProtocolTest, FrameBegunLateThenSilenceEndsByTheLimit)
{
    constexpr int kLimitMs = 1500;
    constexpr int kLateMs = kLimitMs * 4 / 5;
    constexpr int kBoundMs = kLimitMs + kLateMs / 2;
    tester.Script("ID", Reply::Raw(STX_ + "FAR" + ETB_ + "001" + ETB_ + "ID").Delayed(kLateMs));
    wxString answer = "kept";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(TesterProtocol::Timeout, link.SendCommand("ID", answer, kLimitMs));
    const long long took = MsSince(start);
    EXPECT_GE(took, kLimitMs);
    EXPECT_LT(took, kBoundMs) << "the frame began after " << kLateMs << " ms of a " << kLimitMs
                              << " ms limit";
    EXPECT_EQ("kept", answer);

    // The begun frame is still on our side; the next exchange gets its own reply all the same.
    ASSERT_TRUE(tester.WaitForFrames(1, 5000));
    EXPECT_EQ(TesterProtocol::Ok, link.SendCommand("ID", answer, 1000));
    EXPECT_EQ(Text(identification), answer);
}

TEST_F(TesterProtocolTest, LateReplyIsPurgedByTheNextExchange)
{
    tester.Script("ID", Reply::Normal().WithBody("ID" + ETB_ + "LATE").Delayed(500));
    wxString answer;
    EXPECT_EQ(TesterProtocol::Timeout, link.SendCommand("ID", answer, 200));
    ASSERT_TRUE(tester.WaitForFrames(1, 5000));  // the late reply is now on our side
    EXPECT_EQ(TesterProtocol::Ok, link.SendCommand("ID", answer, 1000));
    EXPECT_EQ(Text(identification), answer);
}

TEST_F(TesterProtocolTest, CommandTheCodePageCannotCarrySendsNothing)
{
    wxString answer = "kept";
    EXPECT_EQ(TesterProtocol::Timeout,
              link.SendCommand(wxString::FromUTF8("ST\xce\xb1"), answer, 300));
    EXPECT_EQ("kept", answer);
    EXPECT_TRUE(tester.Frames().empty());
    // Letters the code page has go out as its single bytes.
    EXPECT_EQ(TesterProtocol::Ok, link.SendCommand(wxString::FromUTF8("ST\x17\xc3\xa8"), answer,
                                                   1000));
    ASSERT_EQ(1u, tester.Frames().size());
    EXPECT_EQ("ST\x17\xe8", tester.Frames()[0].data);
}

TEST_F(TesterProtocolTest, HangUpMidFrameTimesOutAndThePortOpensAgain)
{
    tester.Script("ID", Reply::HangUpAfter(9));
    wxString answer = "kept";
    EXPECT_EQ(TesterProtocol::Timeout, link.SendCommand("ID", answer, 500));
    EXPECT_EQ("kept", answer);
    // The dead line keeps failing; further exchanges fail the same way without hanging.
    EXPECT_EQ(TesterProtocol::Timeout, link.SendCommand("ID", answer, 300));

    ASSERT_TRUE(tester.Reconnect());
    ASSERT_TRUE(link.OpenPort(static_cast<unsigned char>(port)));
    EXPECT_EQ(TesterProtocol::Ok, link.SendCommand("ID", answer, 1000));
    EXPECT_EQ(Text(identification), answer);
}
