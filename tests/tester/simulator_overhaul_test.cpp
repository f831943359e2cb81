// The simulated tester as the oracle of an overhaul: its start checks, its IV and its signatures
// are checked here against openssl, on bytes the tests build themselves, so that the program's
// tests can rely on them.
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "simulated_tester.h"
#include "support/test_support.h"
#include "tester/tester_protocol.h"

using testersim::FinalAnswer;
using testersim::ResultRecord;

namespace {

// One-character strings and not chars, so that they can be joined with + to the literals around
// them.
const std::string E(1, '\x17');
const std::string RS(1, '\x1e');

// The fixture's tester.xml, written out by hand: AesKey 0x10..0x1f, AuthConstant 0xa0..0xbf.
std::string FixtureAesKey()
{
    // Sixteen bytes, the size of an AES-128 key. Since the simulator gets its keys through
    // LoadSharedKeys and the checks use these bytes, a key read wrongly shows up as a signature
    // that does not decrypt to the digest.
    std::string key;
    for (int b = 0x10; b <= 0x1f; ++b)
        key += static_cast<char>(b);
    return key;
}

std::string FixtureAuthConstant()
{
    std::string constant;
    for (int b = 0xa0; b <= 0xbf; ++b)
        constant += static_cast<char>(b);
    return constant;
}

// The loop variable must be unsigned: where char is signed, the byte 0xC8 would widen to a
// negative number, print as FFFFFFC8 and be cut to "FF" by the buffer. The result serves as an
// openssl argument and as readable text in failed comparisons.
std::string Hex(const std::string& bytes)
{
    std::string hex;
    char pair[3];
    for (unsigned char b : bytes) {
        std::snprintf(pair, sizeof(pair), "%02X", b);
        hex += pair;
    }
    return hex;
}

// Takes two digits at a time and drops an odd last one. std::stoi throws on a pair that does not
// start with a hex digit, which ends the test as a failure.
std::string Unhex(const std::string& hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// Runs an openssl command with the bytes on its standard input; its standard output.
std::string OpenSsl(const std::string& arguments, const std::string& input)
{
    // popen gives a pipe in one direction only, here for the output, so the input goes through a
    // file that the shell redirects. The bytes may include zeros and line breaks, which could not
    // travel on the command line.
    testing_support::TempDir dir;
    const wxString in = dir.File("in.bin");
    EXPECT_TRUE(testing_support::WriteBytes(in, input));
    const std::string command = "openssl " + arguments + " < '" + in.ToStdString() + "'";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        size_t n;
        while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
            output.append(buffer, n);
        // A failing openssl, or a missing one, gives a non-zero status and fails the test here,
        // with the command shown. The output collected so far is still returned, so callers check
        // its size.
        EXPECT_EQ(0, pclose(pipe)) << command;
    }
    return output;
}

std::string Sha256(const std::string& bytes)
{
    const std::string digest = OpenSsl("dgst -sha256 -binary", bytes);
    EXPECT_EQ(32u, digest.size());
    return digest;
}

std::string DecryptSignature(const std::string& hexSignature, const std::string& iv)
{
    // The signed text is a bare 32-byte digest, exactly two AES blocks, so it carries no padding.
    // Without -nopad openssl would take the last bytes for padding and refuse them or strip some.
    // -K and -iv take the raw key and IV in hex, with no password derivation.
    const std::string plain = OpenSsl(
        "enc -aes-128-cbc -d -nopad -K " + Hex(FixtureAesKey()) + " -iv " + Hex(iv),
        Unhex(hexSignature));
    EXPECT_EQ(32u, plain.size());
    return plain;
}

// The IV from the digest of exactly these bytes: byte i is d[i] XOR d[i + 16].
std::string IvOf(const std::string& hashed)
{
    const std::string d = Sha256(hashed);
    std::string iv(16, '\0');
    // Folds the 32-byte digest into 16 bytes: d[0] goes with d[16], d[15] with d[31]. The size
    // test keeps the loop from reading past a short digest when openssl failed; Sha256 has already
    // reported that.
    for (size_t i = 0; i < 16 && d.size() == 32; ++i)
        iv[i] = static_cast<char>(d[i] ^ d[i + 16]);
    return iv;
}

std::string AsBytes(const testersim::OverhaulIV& iv)
{
    return std::string(iv.begin(), iv.end());
}

}  // namespace

// Joins three parts: the simulator with the fixture's keys, the protocol object that speaks to it
// over the port, and the openssl helpers that recompute what it should have produced. Tests send
// commands through Exchange or Start, then compare the answers and the state the simulator
// reports.
class SimulatedOverhaul : public LinkedTester {
protected:
    void SetUp() override
    {
        LinkedTester::SetUp();
        testersim::SharedKeys keys;
        ASSERT_TRUE(testersim::LoadSharedKeys(
            testing_support::FixturePath("crypto/tester").ToStdString(), keys));
        tester.SetKeys(keys);
    }

    // One exchange; the answer's fields after "FAR" and the address, or the link's code.
    std::vector<std::string> Exchange(const std::string& command)
    {
        wxString answer;
        const int code = link.SendCommand(platform::FromAnsi(command), answer, 1000);
        // A link failure comes back as a single field such as "code 2". The size checks of the
        // tests then fail on it before they index further fields, and a test that expects a
        // failure can compare it directly.
        if (code != TesterProtocol::Ok)
            return {"code " + std::to_string(code)};
        std::vector<std::string> fields;
        const std::string text = platform::ToAnsi(answer);
        size_t from = 0;
        // Cuts at every ETB and keeps empty fields, also one at the end, so that the number of
        // fields is exactly what was sent. "FAR" ETB "001" ETB "ST" ETB "ER0" becomes four fields,
        // of which the last two are returned.
        for (size_t at; (at = text.find('\x17', from)) != std::string::npos; from = at + 1)
            fields.push_back(text.substr(from, at - from));
        fields.push_back(text.substr(from));
        return std::vector<std::string>(fields.begin() + 2, fields.end());
    }

    // Wraps the record in the start command and returns only the status, "ER0" when the start is
    // accepted. Anything but two fields beginning with "ST" becomes "bad answer", so a link
    // failure cannot pass for a status.
    std::string Start(const std::string& record)
    {
        const std::vector<std::string> answer = Exchange("ST" + E + "DAT" + E + record);
        return answer.size() == 2 && answer[0] == "ST" ? answer[1] : "bad answer";
    }

    // No test here gives the simulator an identity of its own, so the serial of a default Identity
    // is the one that must enter the IV.
    const std::string serial = testersim::Identity().serial;
    // A first-generation car: plate, chassis, date, class, height, headlights, lamps.
    const std::string car = "AB123CD" + RS + "ZFA31200000123456" + RS + "17122026" + RS + "L" +
                            RS + "80" + RS + "2" + RS + "M" + RS + "M";
};

TEST_F(SimulatedOverhaul, DerivesTheIvFromItsSerialAndTheVehicleRecord)
{
    struct Case {
        const char* name;
        std::string record;  // as sent after "ST" ETB "DAT" ETB
        std::string hashed;  // what follows the constant and the serial in the digest
    };
    // The digest does not follow the order of the record: the date moves to the end, the height is
    // left out, and no separators are hashed. For the car, plate, chassis, class "L", headlights
    // "2" and lamps "M" "M" come before "17122026".
    const Case cases[] = {
        {"car, two headlights", car, "AB123CD" "ZFA31200000123456" "L" "2" "M" "M" "17122026"},
        // One headlight: the right lamp is neither sent nor hashed.
        {"motorcycle, one headlight",
         "MC12345" + RS + "ZDM1" + RS + "01032025" + RS + "M" + RS + "95" + RS + "1" + RS + "A",
         "MC12345" "ZDM1" "M" "1" "A" "01032025"},
        // An escaped RS belongs to the plate; a Windows-1252 byte is hashed as it came.
        {"escaped separator and accented letter",
         "AB\\" + RS + "CD" + RS + "T\xC8LAIO" + RS + "02022026" + RS + "C" + RS + "80" + RS +
             "2" + RS + "B" + RS + "A",
         "AB" + RS + "CD" + "T\xC8LAIO" + "C" "2" "B" "A" "02022026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ("ER0", Start(c.record));
        // Each accepted start replaces the IV, so it is read again for every case.
        const auto iv = tester.CurrentIV();
        ASSERT_TRUE(iv.has_value());
        EXPECT_EQ(Hex(IvOf(FixtureAuthConstant() + serial + c.hashed)), Hex(AsBytes(*iv)));
    }
    // The last case left this vehicle behind. The backslash only escapes the RS and is not part of
    // the stored plate.
    EXPECT_EQ("AB" + RS + "CD", tester.CurrentVehicle()->plate);
}

TEST_F(SimulatedOverhaul, ChecksTheVehicleRecordOfTheStart)
{
    struct Case {
        const char* name;
        std::string command;
        int startStatus;
        std::string answer;
    };
    // Seven fields: with one headlight there is one lamp kind, at the end. Cases below append a
    // lamp or replace the last character, so the lamp must stay last and one letter long.
    const std::string one = "MC1" + RS + "ZDM1" + RS + "01032025" + RS + "M" + RS + "95" + RS +
                            "1" + RS + "M";
    // Refusals first: until a start is accepted there is no overhaul and no IV.
    const Case cases[] = {
        {"seven fields, two headlights", "ST" + E + "DAT" + E + car.substr(0, car.rfind(RS)),
         0, "ER7"},
        {"eight fields, one headlight", "ST" + E + "DAT" + E + one + RS + "M", 0, "ER7"},
        {"separator inside the plate not escaped", "ST" + E + "DAT" + E + "AB" + RS + car, 0,
         "ER7"},
        {"unknown lamp kind", "ST" + E + "DAT" + E + one.substr(0, one.size() - 1) + "X", 0,
         "ER7"},
        {"unknown class", "ST" + E + "DAT" + E + "MC1" + RS + "Z" + RS + "01032025" + RS + "Q" +
                              RS + "95" + RS + "1" + RS + "M", 0, "ER7"},
        {"no DAT field", "ST" + E + car, 0, "ER7"},
        {"no record", "ST", 0, "ER7"},
        {"a further field", "ST" + E + "DAT" + E + car + E + "X", 0, "ER7"},
        {"refused: busy", "ST" + E + "DAT" + E + car, 1, "ER1"},
        {"refused: overhaul underway", "ST" + E + "DAT" + E + car, 3, "ER3"},
        {"malformed beats a refusal", "ST" + E + "DAT" + E + "x", 3, "ER7"},
        {"eight fields, two headlights", "ST" + E + "DAT" + E + car, 0, "ER0"},
        {"seven fields, one headlight", "ST" + E + "DAT" + E + one, 0, "ER0"},
    };
    // The order of the cases matters: the last check in the loop wants no IV after each refusal,
    // which holds only while no earlier case has been accepted. A new refusal belongs above the
    // two "ER0" cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tester.SetStartStatus(c.startStatus);
        const std::vector<std::string> answer = Exchange(c.command);
        ASSERT_EQ(2u, answer.size());
        EXPECT_EQ("ST", answer[0]);
        EXPECT_EQ(c.answer, answer[1]);
        EXPECT_EQ(c.answer == "ER0", tester.CurrentIV().has_value());
    }
    // The last case started the vehicle with one headlight, so it must have replaced the car
    // accepted just before it.
    EXPECT_EQ(1, tester.CurrentVehicle()->headlights);
}

TEST_F(SimulatedOverhaul, SignsResultsUnderTheKeyAndTheIvOfTheOverhaul)
{
    ResultRecord built;
    built.lowRight.vert = "#R";
    built.height = "#95";
    const std::string record = built.Text();
    // With one measuring round, the first FN is answered "ER6" and the second brings the results.
    tester.SetMeasuringRounds(1);
    tester.SetFinal(FinalAnswer::Results(record));
    ASSERT_EQ("ER0", Start(car));
    const std::string iv = AsBytes(*tester.CurrentIV());
    EXPECT_EQ((std::vector<std::string>{"FN", "ER6"}), Exchange("FN"));
    const std::vector<std::string> answer = Exchange("FN");
    ASSERT_EQ(4u, answer.size());
    EXPECT_EQ("FN", answer[0]);
    EXPECT_EQ("DAT", answer[1]);
    EXPECT_EQ(record, answer[2]);
    // 64 hex digits are 32 bytes: the SHA-256 digest encrypted as two AES blocks.
    ASSERT_EQ(64u, answer[3].size());
    // The signature covers the constant and the record. Serial and vehicle are not hashed here;
    // they count only through the IV, which ties the results to this overhaul.
    const std::string digest = Sha256(FixtureAuthConstant() + record);
    EXPECT_EQ(Hex(digest), Hex(DecryptSignature(answer[3], iv)));

    // The failures a tester or a forger can produce.
    struct Case {
        FinalAnswer::Signature signature;
        size_t length;
        std::string decryptIv;  // the IV under which it decrypts to the digest; empty: none
    };
    // Flips the lowest bit of the first byte, and the OtherIv case below passes only if the
    // simulator signs under exactly this IV. In CBC mode the IV acts on the first block alone, so
    // decrypting under the right one gives a digest that differs in a single bit.
    std::string otherIv = iv;
    otherIv[0] = static_cast<char>(otherIv[0] ^ 1);
    const Case cases[] = {
        {FinalAnswer::Signature::Forged, 64, ""},
        {FinalAnswer::Signature::OtherIv, 64, otherIv},
        {FinalAnswer::Signature::Truncated, 62, ""},
    };
    // The measuring round is used up and no new start is sent, so every FN brings results at once,
    // still under the IV read above.
    for (const Case& c : cases) {
        tester.SetFinal(FinalAnswer::Results(record, c.signature));
        const std::vector<std::string> wrong = Exchange("FN");
        ASSERT_EQ(4u, wrong.size());
        EXPECT_EQ(record, wrong[2]);
        ASSERT_EQ(c.length, wrong[3].size());
        // 62 digits are 31 bytes, not a whole number of AES blocks, so openssl could not decrypt
        // them. The text is compared with the genuine signature instead, which can be done because
        // the same record, key and IV give the same signature.
        if (c.length == 62) {
            EXPECT_EQ(answer[3].substr(0, 62), wrong[3]);
        } else {
            EXPECT_NE(Hex(digest), Hex(DecryptSignature(wrong[3], iv)));
        }
        if (!c.decryptIv.empty()) {
            EXPECT_EQ(Hex(digest), Hex(DecryptSignature(wrong[3], c.decryptIv)));
        }
    }
}

TEST_F(SimulatedOverhaul, ResultsFollowTheVehicleOfTheStartWhenNoRecordIsSet)
{
    // Results without a record are built from the vehicle of the start. No measuring rounds are
    // set, so the first FN is already answered with them.
    tester.SetFinal(FinalAnswer::Results());
    const std::string moto = "MC1" + RS + "ZDM1" + RS + "01032025" + RS + "M" + RS + "95" + RS +
                             "1" + RS + "A";
    ASSERT_EQ("ER0", Start(moto));
    const std::vector<std::string> answer = Exchange("FN");
    ASSERT_EQ(4u, answer.size());
    // One headlight with a low beam only: the right side and the high beam are not required.
    EXPECT_EQ("2500" + RS + "30000" + RS + "12000" + RS + "150000" + RS + "95" + RS + "-120" +
                  RS + "A" + RS + "AND" + RS + "N,N,N,0" + RS + "ANS" + RS + "R,R,R,10150" +
                  RS + "ABD" + RS + "N,N,N,0" + RS + "ABS" + RS + "N,N,N,0",
              answer[2]);
    EXPECT_EQ(Hex(Sha256(FixtureAuthConstant() + answer[2])),
              Hex(DecryptSignature(answer[3], AsBytes(*tester.CurrentIV()))));
}

TEST(ResultRecordTest, BuildsTheRecordOfEachKindOfVehicle)
{
    testersim::VehicleData vehicle;
    struct Case {
        const char* name;
        std::string cls;
        int headlights;
        char left, right;
        std::string limits, blocks;
    };
    const std::string limits = "2500" + RS + "30000" + RS + "12000" + RS + "150000";
    // The moped record has zeros in the first two places and shares the other two values with the
    // remaining classes.
    const std::string moped = "0" + RS + "0" + RS + "12000" + RS + "150000";
    const std::string four = "AND" + RS + "R,R,R,9800" + RS + "ANS" + RS + "R,R,R,10150" + RS +
                             "ABD" + RS + "R,R,R,48000" + RS + "ABS" + RS + "R,R,R,47200";
    // The lamp letters decide which blocks are filled. Left 'B' and right 'A' fill only ABS and
    // AND, while ANS and ABD become "N,N,N,0". With one headlight the right lamp is ignored, so
    // the moped's 'M' fills ANS and ABS alone, and its ANS has N as the third mark.
    const Case cases[] = {
        {"car", "L", 2, 'M', 'M', limits, four},
        {"heavy car", "P", 2, 'M', 'M', limits, four},
        {"motorcycle, two lamps A and B", "M", 2, 'B', 'A', limits,
         "AND" + RS + "R,R,R,9800" + RS + "ANS" + RS + "N,N,N,0" + RS + "ABD" + RS + "N,N,N,0" +
             RS + "ABS" + RS + "R,R,R,47200"},
        {"moped, one mixed lamp", "C", 1, 'M', 'M', moped,
         "AND" + RS + "N,N,N,0" + RS + "ANS" + RS + "R,R,N,10150" + RS + "ABD" + RS +
             "N,N,N,0" + RS + "ABS" + RS + "R,R,R,47200"},
    };
    vehicle.height = "80";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vehicle.vehicleClass = c.cls;
        vehicle.headlights = c.headlights;
        vehicle.leftLamp = c.left;
        vehicle.rightLamp = c.right;
        EXPECT_EQ(c.limits + RS + "80" + RS + "-120" + RS + "A" + RS + c.blocks,
                  ResultRecord::For(vehicle).Text());
    }

    // The beam is measured at the vehicle's height, when a tester can measure it.
    for (const auto& [sent, measured] : std::vector<std::pair<std::string, std::string>>{
             {"20", "20"}, {"150", "150"}, {"19", "80"}, {"151", "80"}, {"0095", "80"}}) {
        // Heights from 20 to 150 are used as sent, both ends included; 19 and 151 fall back to 80.
        // "0095" does so too, although its number lies in the range, so the way it is written
        // counts as well.
        vehicle.height = sent;
        EXPECT_EQ(measured, ResultRecord::For(vehicle).height) << sent;
    }

    // Manual marks and the order of the blocks are the builder's to choose.
    ResultRecord manual;
    // Fields not set here keep their defaults, which the expected text shows too. The four parts
    // of highLeft come out as "#I,#R,I,3" after ABS, and order moves each name together with its
    // values.
    manual.height = "#100";
    manual.beamType = "#S";
    manual.highLeft = {"#I", "#R", 'I', 3};
    manual.order = {{"ABS", "AND", "ANS", "ABD"}};
    EXPECT_EQ(limits + RS + "#100" + RS + "-120" + RS + "#S" + RS + "ABS" + RS + "#I,#R,I,3" +
                  RS + "AND" + RS + "R,R,R,9800" + RS + "ANS" + RS + "R,R,R,10150" + RS + "ABD" +
                  RS + "R,R,R,48000",
              manual.Text());
}

TEST_F(SimulatedOverhaul, EndsWithSilenceOrAHangUpWhenAsked)
{
    tester.SetFinal(FinalAnswer::Silence());
    // Silence and a hang-up look the same from the program's side: both end in code 2.
    EXPECT_EQ((std::vector<std::string>{"code 2"}), Exchange("FN"));
    tester.SetFinal(FinalAnswer::HangUp());
    EXPECT_EQ((std::vector<std::string>{"code 2"}), Exchange("FN"));
    // Waiting for two frames makes sure that the second FN is in the log before its last entry is
    // read. The entry shows that the frame was accepted and left unanswered on purpose, not
    // rejected as damaged.
    ASSERT_TRUE(tester.WaitForFrames(2, 5000));
    EXPECT_TRUE(tester.Frames().back().accepted);
    EXPECT_EQ("", tester.Frames().back().reply);
    // A fresh line behind the same link serves the next overhaul.
    ASSERT_TRUE(tester.Reconnect());
    // The port is opened again only after Reconnect, so that its entry already leads to the new
    // line.
    ASSERT_TRUE(link.OpenPort(static_cast<unsigned char>(port)));
    EXPECT_EQ("ER0", Start(car));
}

TEST_F(SimulatedOverhaul, AbortIsAnsweredAndLogged)
{
    // Two rounds, of which one FN uses the first, so the abort arrives while measuring is still
    // going on.
    tester.SetMeasuringRounds(2);
    ASSERT_EQ("ER0", Start(car));
    EXPECT_EQ((std::vector<std::string>{"FN", "ER6"}), Exchange("FN"));
    EXPECT_EQ((std::vector<std::string>{"AB", "ER0"}), Exchange("AB"));
    // The three frames are the start, the FN and the abort, which makes the abort the last one in
    // the log.
    ASSERT_TRUE(tester.WaitForFrames(3, 5000));
    const testersim::ReceivedFrame abort = tester.Frames().back();
    EXPECT_TRUE(abort.accepted);
    EXPECT_EQ("AB", abort.command);
    EXPECT_EQ("AB" + E + "ER0", abort.reply);
}

TEST_F(SimulatedOverhaul, PacedRepliesTakeTheLinesTime)
{
    // 9600 baud 8N1 carries a byte in about 1.04 ms: a reply of n bytes cannot arrive sooner.
    tester.SetPacing(true);
    const auto start = std::chrono::steady_clock::now();
    const std::vector<std::string> answer = Exchange("ID");
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(3u, answer.size());
    // Rebuilds the length of the whole frame: 2 for STX and ETX, 4 for "FAR" and its ETB, 4 for
    // the address and its ETB, the three fields, and 6 for the two ETBs between them and the four
    // CRC digits.
    const size_t bytes = 2 + 4 + 4 + answer[0].size() + answer[1].size() + answer[2].size() + 6;
    // Ten bits at 9600 baud take about 1042 microseconds, so 1000 for each byte leaves a small
    // margin. Only a lower bound is checked, because a busy machine may make the exchange slower
    // but not faster.
    EXPECT_GE(std::chrono::duration_cast<std::chrono::microseconds>(took).count(),
              static_cast<long>(bytes) * 1000);
}
