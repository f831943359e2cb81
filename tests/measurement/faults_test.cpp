// The overhaul road under faults, in both generations: a tester that is silent, talks garbage,
// cuts a reply short, hangs up or answers for another address at each step; results that are
// forged, meant for another overhaul, changed after signing or malformed; a destination or
// working directory that cannot take the file. Every case must end with its message, write
// nothing that was not confirmed and authenticated, keep the acceptance file and leave no
// temporary file behind.
#include <gtest/gtest.h>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <wx/filename.h>

#include "report/dlgreport.h"
#include "support/file_size_limit.h"
#include "support/folder_faults.h"
#include "support/fsync_spy.h"
#include "tester/crc16.h"
#include "tests/measurement/road_fixture.h"

using namespace road_testing;
using app_testing::ExpectBox;
using app_testing::kErrorBox;
using testersim::FinalAnswer;
using testersim::Reply;
using testersim::ResultRecord;
using testing_support::FilesIn;
using testing_support::FileSizeLimit;
using testing_support::FolderFault;
using testing_support::FolderState;
using testing_support::ReadBytes;
using testing_support::WriteBytes;

namespace {

const char* const kCommCaption = "Communication error";
const char* const kMessageCaption = "Message error";
const char* const kWriteCaption = "Error writing overhaul data";
const char* const kTimeout = "Connection Timeout!";
const char* const kMismatch = "Signature doesn't match!\n\nThe message may have been altered.";
const char* const kWrongData = "Wrong data returned in response message.";

enum class Generation { First, Second };

// A reply frame of the tester at address 1 carrying this body, as it goes on the wire.
std::string ReplyFrame(const std::string& body)
{
    const std::string text = "FAR\x17" "001\x17" + body;
    char crc[8];
    std::snprintf(crc, sizeof crc, "%04X",
                  static_cast<unsigned>(Crc16Ccitt(0xFFFF, text.data(), text.size())));
    return "\x02" + text + crc + "\x03";
}

// The same frame cut before its ETX.
Reply WithoutEtx(const std::string& body)
{
    std::string frame = ReplyFrame(body);
    frame.pop_back();
    return Reply::Raw(frame);
}

// A message box that does something while it is open (the operator's pause), then is answered.
class BoxThen : public ExpectBox {
public:
    BoxThen(const ExpectBox& box, std::function<void()> meanwhile)
        : ExpectBox(box), m_meanwhile(std::move(meanwhile))
    {
    }

protected:
    int OnInvoked(wxMessageDialog* dlg) const override
    {
        m_meanwhile();
        return ExpectBox::OnInvoked(dlg);
    }

private:
    std::function<void()> m_meanwhile;
};

// The report dialog, confirmed after something happened while it was open.
app_testing::ExpectModalThen<dlgReport> ReportThen(std::function<void()> meanwhile)
{
    return app_testing::ExpectModalThen<dlgReport>(0, std::move(meanwhile));
}

wxExpectDismissableModal<dlgReport> Report() { return wxExpectDismissableModal<dlgReport>(0); }

class Faults : public Road {
protected:
    void Use(Generation generation)
    {
        if (generation == Generation::Second)
            UseSecondGeneration();
    }

    // What every failed overhaul must leave: no results, no temporary file, the acceptance file.
    void ExpectNothingWritten(const wxString& temporary = wxString())
    {
        EXPECT_FALSE(wxFileExists(ResultsPath())) << "results written";
        EXPECT_FALSE(wxFileExists(temporary.empty() ? TemporaryPath() : temporary))
            << "temporary file left";
        EXPECT_TRUE(wxFileExists(accPath)) << "acceptance file lost";
    }
};

std::string GenerationName(Generation g) { return g == Generation::First ? "First" : "Second"; }
void PrintTo(Generation g, std::ostream* os) { *os << GenerationName(g); }

// Every case of a table in both generations, named after the case and the generation.
template <class Case, size_t N>
auto InBothGenerations(const Case (&cases)[N])
{
    return ::testing::Combine(::testing::ValuesIn(cases),
                              ::testing::Values(Generation::First, Generation::Second));
}

template <class Case>
std::string CaseName(const ::testing::TestParamInfo<std::tuple<Case, Generation>>& info)
{
    return std::string(std::get<0>(info.param).name) + GenerationName(std::get<1>(info.param));
}

// --- The tester failing at each step ---------------------------------------------------------

enum class Step { ID, ST, FN };

struct LinkFault {
    const char* name;
    Step step;
    std::function<void(testersim::TesterSimulator&)> script;
    // ST: what the start returns (it shows nothing; the main window shows its text). FN: unused.
    int startResult;
    // ST: the start's failure text. FN: the box of the poll that ends the overhaul.
    const char* message;
    // ST: whether the tester hears the "AB" that follows a start it may have taken.
    bool abortHeard = false;
};

constexpr int kLinkFailure = frmMeasurement::START_LINK_FAILURE;

const LinkFault kLinkFaults[] = {
    // "ID": every failure is the same to the operator: the retry question, answered No.
    {"IdSilent", Step::ID, [](auto& t) { t.Script("ID", Reply::Silence()); }, 0, nullptr},
    {"IdGarbage", Step::ID, [](auto& t) { t.Script("ID", Reply::Raw("\x15?!garbage\r\n")); }, 0,
     nullptr},
    {"IdNoEtx", Step::ID,
     [](auto& t) { t.Script("ID", WithoutEtx("ID\x17" "DAT\x17" "x")); }, 0, nullptr},
    {"IdHangUpMidFrame", Step::ID, [](auto& t) { t.Script("ID", Reply::HangUpAfter(9)); }, 0,
     nullptr},
    {"IdOtherAddress", Step::ID, [](auto& t) { t.Script("ID", Reply().WithAddress("002")); }, 0,
     nullptr},
    // "ST": the tester took the start, but the program did not hear it. It is told as the link
    // failure it is, never polled for (there is no vector for the results), and the tester is
    // told to abort; after a hang-up nothing hears it any more.
    {"StSilent", Step::ST, [](auto& t) { t.Script("ST", Reply::Silence()); }, kLinkFailure - 2,
     kTimeout, true},
    {"StGarbage", Step::ST, [](auto& t) { t.Script("ST", Reply::Raw("\x06\x06garbage")); },
     kLinkFailure - 2, kTimeout, true},
    {"StNoEtx", Step::ST, [](auto& t) { t.Script("ST", WithoutEtx("ST\x17" "ER0")); },
     kLinkFailure - 2, kTimeout, true},
    {"StHangUpMidFrame", Step::ST, [](auto& t) { t.Script("ST", Reply::HangUpAfter(7)); },
     kLinkFailure - 2, kTimeout, false},
    {"StNotFar", Step::ST, [](auto& t) { t.Script("ST", Reply().WithClass("FAX")); },
     kLinkFailure - 4, "Wrong device tipe (not FAR)!", true},
    {"StOtherAddress", Step::ST, [](auto& t) { t.Script("ST", Reply().WithAddress("002")); },
     kLinkFailure - 5, "Wrong device address!", true},
    {"StWrongCrc", Step::ST, [](auto& t) { t.Script("ST", Reply().WithCrc(Reply::Crc::Wrong)); },
     kLinkFailure - 6, "CRC doesn't match!", true},
    {"StTooShort", Step::ST,
     [](auto& t) { t.Script("ST", Reply::Raw("\x02" "FAR\x17" "001\x17" "ER\x03")); },
     kLinkFailure - 7, "Wrong answer length!", true},
    {"StMalformed", Step::ST,
     [](auto& t) { t.Script("ST", Reply().WithBody("ST\x17" "ER0\x17" "ER0")); },
     frmMeasurement::START_MALFORMED_ANSWER, "Incorrect message format!", true},
    // "FN", in the middle of the measuring rounds (the last round is covered by the window's
    // own tests).
    {"FnSilentFirstRound", Step::FN, [](auto& t) { t.Script("FN", Reply::Silence()); }, 0,
     kTimeout},
    {"FnSilentLaterRound", Step::FN,
     [](auto& t) {
         t.Script("FN", Reply());
         t.Script("FN", Reply::Silence());
     },
     0, kTimeout},
    {"FnGarbage", Step::FN, [](auto& t) { t.Script("FN", Reply::Raw("FAR garbage \x03")); }, 0,
     kTimeout},
    {"FnNoEtx", Step::FN, [](auto& t) { t.Script("FN", WithoutEtx("FN\x17" "ER6")); }, 0,
     kTimeout},
    {"FnHangUpMidFrame", Step::FN,
     [](auto& t) {
         t.Script("FN", Reply());
         t.Script("FN", Reply::HangUpAfter(12));
     },
     0, kTimeout},
    {"FnFlood", Step::FN, [](auto& t) { t.Script("FN", Reply::Flood(1500)); }, 0, kTimeout},
};

void PrintTo(const LinkFault& fault, std::ostream* os) { *os << fault.name; }

class TesterFaults : public Faults,
                     public ::testing::WithParamInterface<std::tuple<LinkFault, Generation>> {};

TEST_P(TesterFaults, EndWithTheirMessageAndWriteNothing)
{
    const LinkFault& fault = std::get<0>(GetParam());
    Use(std::get<1>(GetParam()));
    tester.SetMeasuringRounds(fault.step == Step::FN ? 2 : 0);
    fault.script(tester);

    Measurement* m = Make();
    if (fault.step == Step::ID) {
        int result = 0;
        wxTEST_DIALOG(result = m->Init(),
                      ExpectBox("Unable to talk with the card.\n\nTry again?", kCommCaption,
                                wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, wxID_NO));
        EXPECT_EQ(-2, result);
        EXPECT_FALSE(m->HasTester());
        ExpectNothingWritten();
        return;
    }

    ASSERT_EQ(0, m->Init());
    int started = -1;
    EXPECT_NO_DIALOG(started = m->StartOverhaul());
    EXPECT_EQ(fault.startResult, started);
    if (fault.step == Step::ST) {
        EXPECT_EQ(fault.message, m->StartFailureText(started));
        EXPECT_FALSE(m->Started());
        EXPECT_EQ(-100, m->StartPolling()) << "polling without an accepted start";
        EXPECT_TRUE(tester.WaitForFrames(fault.abortHeard ? 3 : 2, 3000));
        std::vector<std::string> commands;
        for (const testersim::ReceivedFrame& frame : tester.Frames())
            commands.push_back(frame.command);
        const std::vector<std::string> heard = fault.abortHeard
                                                   ? std::vector<std::string>{"ID", "ST", "AB"}
                                                   : std::vector<std::string>{"ID", "ST"};
        EXPECT_EQ(heard, commands);
        ExpectNothingWritten();
        return;
    }
    ShowAndPoll();
    int outcome = 0;
    wxTEST_DIALOG(outcome = RunToEnd(), ExpectBox(fault.message, kCommCaption, kErrorBox));
    EXPECT_EQ(END_MEASURE_FAILED, outcome);
    ExpectNothingWritten();
}

INSTANTIATE_TEST_SUITE_P(Road, TesterFaults, InBothGenerations(kLinkFaults), CaseName<LinkFault>);

// --- Results that must not be believed ----------------------------------------------------------

testersim::SharedKeys FixtureKeys()
{
    testersim::SharedKeys keys;
    EXPECT_TRUE(testersim::LoadSharedKeys(
        testing_support::FixturePath("crypto/tester").ToStdString(), keys));
    return keys;
}

// The final answer carries the record `send` makes of the measured one, under a signature of
// the measured record made with the vector `iv` derives from the start's vehicle.
void SignedAnswer(testersim::TesterSimulator& t, std::function<void(ResultRecord&)> send,
                  std::function<testersim::OverhaulIV(const testersim::VehicleData&)> iv)
{
    t.SetResponder([&t, send, iv](const testersim::ReceivedFrame& f)
                       -> std::optional<std::string> {
        const std::optional<testersim::VehicleData> vehicle = t.CurrentVehicle();
        if (f.command != "FN" || !vehicle)
            return std::nullopt;
        const ResultRecord measured = ResultRecord::For(*vehicle);
        ResultRecord sent = measured;
        send(sent);
        return "FN\x17" "DAT\x17" + sent.Text() + "\x17" +
               testersim::SignResults(FixtureKeys(), iv(*vehicle), measured.Text());
    });
}

testersim::OverhaulIV ThisOverhaul(const testersim::VehicleData& vehicle)
{
    return testersim::DeriveOverhaulIV(FixtureKeys(), testersim::Identity().serial, vehicle);
}

// A record made for the default car with one change.
std::string Broken(std::function<void(ResultRecord&)> change)
{
    ResultRecord record;
    change(record);
    return record.Text();
}

struct ResultFault {
    const char* name;
    std::function<void(testersim::TesterSimulator&)> script;
    const char* message;
};

void PrintTo(const ResultFault& fault, std::ostream* os) { *os << fault.name; }

const ResultFault kResultFaults[] = {
    {"ForgedSignature",
     [](auto& t) { t.SetFinal(FinalAnswer::Results(std::nullopt, FinalAnswer::Signature::Forged)); },
     kMismatch},
    {"SignatureOfAnotherOverhaul",
     [](auto& t) {
         t.SetFinal(FinalAnswer::Results(std::nullopt, FinalAnswer::Signature::OtherIv));
     },
     kMismatch},
    // Rightly signed, but for another vehicle's start: its vector differs.
    {"AnswerOfAnotherVehicle",
     [](auto& t) {
         SignedAnswer(t, [](ResultRecord&) {},
                      [](const testersim::VehicleData& v) {
                          testersim::VehicleData other = v;
                          other.plate = "ZZ999ZZ";
                          return ThisOverhaul(other);
                      });
     },
     kMismatch},
    // The measured record is signed; a value is changed on the way.
    {"RecordChangedAfterSigning",
     [](auto& t) {
         SignedAnswer(t, [](ResultRecord& r) { r.lowRight.lux += 10000; }, ThisOverhaul);
     },
     kMismatch},
    {"ManualMarkAddedAfterSigning",
     [](auto& t) {
         SignedAnswer(t, [](ResultRecord& r) { r.height = "#" + r.height; }, ThisOverhaul);
     },
     kMismatch},
    // Rightly signed records that break a rule of the results.
    {"LimitOutOfRange",
     [](auto& t) { t.SetFinal(FinalAnswer::Results(Broken([](ResultRecord& r) { r.maxHighLux = 150001; }))); },
     kWrongData},
    {"HeightMarkedTwice",
     [](auto& t) { t.SetFinal(FinalAnswer::Results(Broken([](ResultRecord& r) { r.height = "##100"; }))); },
     kWrongData},
    {"BeamTypeInLowerCase",
     [](auto& t) { t.SetFinal(FinalAnswer::Results(Broken([](ResultRecord& r) { r.beamType = "s"; }))); },
     kWrongData},
    {"BlockOfFiveParts",
     [](auto& t) { t.SetFinal(FinalAnswer::Results(Broken([](ResultRecord& r) { r.highLeft.vert = "R,R"; }))); },
     kWrongData},
    {"OneBlockTwice",
     [](auto& t) {
         t.SetFinal(FinalAnswer::Results(
             Broken([](ResultRecord& r) { r.order = {{"AND", "ANS", "ABD", "ANS"}}; })));
     },
     kWrongData},
    {"RecordCutAfterThreeBlocks",
     [](auto& t) {
         const std::string whole = ResultRecord().Text();
         t.SetFinal(FinalAnswer::Results(whole.substr(0, whole.rfind("\x1e" "ABS"))));
     },
     kWrongData},
};

class ResultFaults : public Faults,
                     public ::testing::WithParamInterface<std::tuple<ResultFault, Generation>> {};

TEST_P(ResultFaults, AreRefusedAndWriteNothing)
{
    const ResultFault& fault = std::get<0>(GetParam());
    Use(std::get<1>(GetParam()));
    fault.script(tester);
    int outcome = 0;
    wxTEST_DIALOG(outcome = StartAndRun(), ExpectBox(fault.message, kMessageCaption, kErrorBox));
    EXPECT_EQ(END_MEASURE_FAILED, outcome);
    ExpectNothingWritten();
}

INSTANTIATE_TEST_SUITE_P(Road, ResultFaults, InBothGenerations(kResultFaults), CaseName<ResultFault>);

// --- Text nobody authenticated ------------------------------------------------------------------

// The "ID" answer is not signed and the acceptance file is not the tester's: neither may add a
// line to the results file, whose lines are exactly its format's, each ended by CR LF.
class TextFaults;

struct TextFault {
    const char* name;
    std::function<void(TextFaults&)> setUp;
    std::function<void(TextFaults&)> run;
};

void PrintTo(const TextFault& fault, std::ostream* os) { *os << fault.name; }

class TextFaults : public Faults,
                   public ::testing::WithParamInterface<std::tuple<TextFault, Generation>> {
public:
    using Road::Make;
    using Road::StartAndRun;
    using Road::tester;

    // Replaces the value of the first line of the acceptance file that sets this key.
    void SetFirst(const std::string& key, const std::string& value)
    {
        std::string bytes = ReadBytes(accPath);
        const size_t at = bytes.find("\n" + key + "=");
        ASSERT_NE(std::string::npos, at) << key;
        const size_t from = at + 1 + key.size() + 1;
        bytes.replace(from, bytes.find("\r\n", from) - from, value);
        ASSERT_TRUE(WriteBytes(accPath, bytes));
    }
    // The tester identifies itself with this manufacturer, in the protocol of the generation.
    void Manufacturer(const std::string& text)
    {
        testersim::Identity identity;
        identity.manufacturer = text;
        identity.protocol = wxFileName(accPath).GetExt().Upper() == "AC2" ? "200" : "100";
        tester.SetIdentity(identity);
    }
    // The identification is no record: no box of the window (the main window tells the operator
    // the start failed), nothing more sent, no link kept.
    void ExpectNoRecord()
    {
        Measurement* m = Make();
        int result = 0;
        EXPECT_NO_DIALOG(result = m->Init());
        EXPECT_EQ(overhaul::IDENT_NO_RECORD, result);
        EXPECT_FALSE(m->HasTester());
        EXPECT_TRUE(m->Device().Marca.empty());
        ASSERT_TRUE(tester.WaitForFrames(1, 3000));
        EXPECT_EQ(1u, tester.Frames().size()) << "only the identification";
    }
};

const TextFault kTextFaults[] = {
    {"IdWithALineBreak", [](TextFaults&) {},
     [](TextFaults& t) {
         t.Manufacturer("PEER OPTICS\r\nEsito=R");
         t.ExpectNoRecord();
     }},
    {"IdWithTheLinesOfASignedBlock", [](TextFaults&) {},
     [](TextFaults& t) {
         t.Manufacturer("PEER OPTICS\r\n\r\n[ProvaFariAuto]\r\nVertAnabDx=R\r\nVertAnabSx=R");
         t.ExpectNoRecord();
     }},
    {"IdWithABareLineFeed", [](TextFaults&) {},
     [](TextFaults& t) {
         t.Manufacturer("PEER OPTICS\nEsito=R");
         t.ExpectNoRecord();
     }},
    // The window reads the file again after the validation: the writer is the last guard.
    {"OperatorWithAnEscapedLineBreak",
     [](TextFaults& f) { f.SetFirst("Operatore", "ROSSI MARIO\\nEsito=R"); },
     [](TextFaults& f) {
         int outcome = 0;
         wxTEST_DIALOG(outcome = f.StartAndRun(), Report(),
                       ExpectBox("Unable to write the overhaul data: the value of \"Operatore\" "
                                 "holds a control character and would not stay on its line of "
                                 "the results file.\n\nOverhaul aborted.",
                                 kWriteCaption, kErrorBox));
         EXPECT_EQ(END_MEASURE_NOT_WRITTEN, outcome);
     }},
    {"ChassisEndingInABackslash",
     [](TextFaults& f) { f.SetFirst("Telaio", "ZFA188000001234\\\\"); },
     [](TextFaults& f) {
         Measurement* m = f.Make();
         ASSERT_EQ(0, m->Init());
         int started = 0;
         EXPECT_NO_DIALOG(started = m->StartOverhaul());
         EXPECT_EQ(frmMeasurement::START_UNSAFE_RECORD, started);
         EXPECT_EQ(1u, f.tester.Frames().size()) << "no start sent";
     }},
};

TEST_P(TextFaults, AddNoLineToTheResultsFile)
{
    const TextFault& fault = std::get<0>(GetParam());
    Use(std::get<1>(GetParam()));
    fault.setUp(*this);
    fault.run(*this);
    ExpectNothingWritten();
}

INSTANTIATE_TEST_SUITE_P(Road, TextFaults, InBothGenerations(kTextFaults), CaseName<TextFault>);

// --- Late replies -------------------------------------------------------------------------------

// An identification of another tester, of the other protocol: taken as an answer, it would
// stop the start.
std::string LateIdentification()
{
    testersim::Identity other;
    other.protocol = "200";
    other.serial = "LATE0001";
    return ReplyFrame("ID\x17" "DAT\x17" + other.Record());
}

// Where the answer to the first "ID" waits when, after all, it arrives while the retry question
// is open: taken into the port's ring, which the retry's new port does not carry over; or still
// in the driver, behind a ring that bytes ahead of it filled, where the retry's purge drops it.
struct LateReply {
    const char* name;
    size_t bytesAhead;  // sent before the late answer
};

void PrintTo(const LateReply& late, std::ostream* os) { *os << late.name; }

constexpr size_t kRingHolds = 255;  // the port's 256-byte ring keeps one slot free

const LateReply kLateReplies[] = {{"InTheRing", 0}, {"InTheDriver", kRingHolds}};

class LateReplies : public Faults, public ::testing::WithParamInterface<LateReply> {};

TEST_P(LateReplies, AfterTheTimeOutAreNotTakenForTheNextAnswer)
{
    const std::string sent = std::string(GetParam().bytesAhead, 'x') + LateIdentification();
    const size_t leftInDriver = sent.size() > kRingHolds ? sent.size() - kRingHolds : 0;
    tester.Script("ID", Reply::Silence());
    Measurement* m = Make();
    int result = -1;
    wxTEST_DIALOG(result = m->Init(),
                  BoxThen(ExpectBox("Unable to talk with the card.\n\nTry again?", kCommCaption,
                                    wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, wxID_YES),
                          [this, &sent, leftInDriver] {
                              tester.Send(sent);
                              EXPECT_TRUE(tester.WaitSent(2000));
                              EXPECT_TRUE(testing_support::WaitUntil(
                                  [&] { return tester.Unread() == leftInDriver; }))
                                  << tester.Unread() << " bytes unread, " << leftInDriver
                                  << " expected";
                          }));
    EXPECT_EQ(0, result);
    EXPECT_EQ("SN000001", m->Device().NumSerie);
}

INSTANTIATE_TEST_SUITE_P(Road, LateReplies, ::testing::ValuesIn(kLateReplies),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Faults, AReplyArrivingBetweenOverhaulsIsNotTakenByTheNextOne)
{
    tester.SetFinal(FinalAnswer::Silence());
    int outcome = 0;
    wxTEST_DIALOG(outcome = StartAndRun(), ExpectBox(kTimeout, kCommCaption, kErrorBox));
    EXPECT_EQ(END_MEASURE_FAILED, outcome);
    tester.Send(LateIdentification());
    ASSERT_TRUE(tester.WaitSent(2000));

    probe->outcome.reset();
    tester.SetFinal(FinalAnswer::Results());
    wxTEST_DIALOG(outcome = StartAndRun(), Report());
    EXPECT_EQ(END_MEASURE_WRITTEN, outcome);
    EXPECT_NE(std::string::npos, ReadBytes(ResultsPath()).find("NumSerie=SN000001\r\n"));
}

// --- Where the results file cannot go -----------------------------------------------------------

const wxString kTemporaryBox =
    "Unable to write the overhaul data: error creating the temporary file \"%s\".\n\n"
    "Overhaul aborted.";
const wxString kMoveBox =
    "Unable to write overhaul output data file to the destination directory!\nThe destination "
    "file was \"%s\"\n\nUnable to complete the overhaul process.";

// The folder of a case in this state, named for it.
const char* FolderName(FolderState state)
{
    switch (state) {
    case FolderState::Full:
        return "full";
    case FolderState::ReadOnly:
        return "readonly";
    case FolderState::Unwritable:
        return "unwritable";
    default:
        return "other";
    }
}

// What a full file system still takes: a results file is longer, so a write is cut.
constexpr size_t kRoom = 100;

class WriteFaults : public Faults, public ::testing::WithParamInterface<Generation> {
protected:
    void SetUp() override
    {
        Faults::SetUp();
        Use(GetParam());
    }

    // An overhaul whose acceptance file lies in a folder of the exchange folder that the state
    // makes unfit for the results: the move's box, nothing written, and only the acceptance
    // file there (neither a cut results file nor the copy's own temporary file).
    void ExpectTheMoveRefused(FolderState state)
    {
        const wxString folder = exchange.File(FolderName(state));
        ASSERT_TRUE(wxMkdir(folder));
        MoveAcceptanceInto(folder);
        int outcome = 0;
        {
            const FolderFault fault(folder, state, kRoom);
            wxTEST_DIALOG(outcome = StartAndRun(), Report(),
                          ExpectBox(wxString::Format(kMoveBox, ResultsPath()), kWriteCaption,
                                    kErrorBox));
            EXPECT_GT(fault.Refused(), 0) << "the folder was never tried";
        }
        EXPECT_EQ(END_MEASURE_NOT_WRITTEN, outcome);
        ExpectNothingWritten();
        EXPECT_EQ(wxFileName(accPath).GetFullName().utf8_string(),
                  wxJoin(FilesIn(folder), ' ').utf8_string());
    }

    // Moves the acceptance file into another folder (the results go beside it).
    void MoveAcceptanceInto(const wxString& folder)
    {
        const wxString moved = folder + "/" + wxFileName(accPath).GetFullName();
        ASSERT_TRUE(wxCopyFile(accPath, moved));
        wxRemoveFile(accPath);
        accPath = moved;
    }
};

// The file the text faults above must never spoil: exactly its format's lines, each ended by
// CR LF and none holding a line break of its own (Lines fails on either).
TEST_P(WriteFaults, ASoundFileHasExactlyItsFormatsLines)
{
    int outcome = 0;
    wxTEST_DIALOG(outcome = StartAndRun(), Report());
    ASSERT_EQ(END_MEASURE_WRITTEN, outcome);
    const std::vector<std::string> lines = Lines(ReadBytes(ResultsPath()));
    EXPECT_EQ(GetParam() == Generation::Second ? 47u : 31u, lines.size());
}

TEST_P(WriteFaults, AnExistingResultsFileIsKeptOnNoAndReplacedOnYes)
{
    const wxString name = wxFileName(ResultsPath()).GetFullName();
    const wxString question = "Overhaul file \"" + name +
                              "\" already exist, overwrite it?\n\nATTENTION: By selecting to not "
                              "overwrite the file, the acquired data will be lost!";
    WriteBytes(ResultsPath(), "old");
    int outcome = 0;
    wxTEST_DIALOG(outcome = StartAndRun(), Report(),
                  ExpectBox(question, kWriteCaption, wxYES_NO | wxICON_EXCLAMATION, wxID_NO),
                  ExpectBox("Unable to write overhaul data: the file \"" + name +
                                "\" already exist.\nOverhaul aborted.",
                            kWriteCaption, kErrorBox));
    EXPECT_EQ(END_MEASURE_NOT_WRITTEN, outcome);
    EXPECT_EQ("old", ReadBytes(ResultsPath()));
    EXPECT_FALSE(wxFileExists(TemporaryPath()));

    probe->outcome.reset();
    wxTEST_DIALOG(outcome = StartAndRun(), Report(),
                  ExpectBox(question, kWriteCaption, wxYES_NO | wxICON_EXCLAMATION, wxID_YES));
    EXPECT_EQ(END_MEASURE_WRITTEN, outcome);
    EXPECT_EQ(0u, ReadBytes(ResultsPath()).rfind("[ProvaFari]\r\n", 0));
    EXPECT_FALSE(wxFileExists(TemporaryPath()));
}

// A read-only file system of its own (the rename is refused, then the copy beside the results
// file), or a folder of the same one that the operator may not write in.
TEST_P(WriteFaults, ADestinationFolderThatCannotBeWritten)
{
    for (const FolderState state : {FolderState::ReadOnly, FolderState::Unwritable}) {
        SCOPED_TRACE(FolderName(state));
        probe->outcome.reset();
        ExpectTheMoveRefused(state);
    }
}

TEST_P(WriteFaults, ADestinationFolderRemovedWhileTheReportIsOpen)
{
    const wxString folder = exchange.File("station");
    ASSERT_TRUE(wxMkdir(folder));
    MoveAcceptanceInto(folder);
    int outcome = 0;
    wxTEST_DIALOG(outcome = StartAndRun(),
                  ReportThen([&] {
                      ASSERT_TRUE(wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE));
                  }),
                  ExpectBox(wxString::Format(kMoveBox, ResultsPath()), kWriteCaption, kErrorBox));
    EXPECT_EQ(END_MEASURE_NOT_WRITTEN, outcome);
    EXPECT_FALSE(wxDirExists(folder)) << "nothing made the folder again";
    EXPECT_FALSE(wxFileExists(TemporaryPath()));
}

// The temporary file cannot be filled (a full file system, with room for a cut file only) or
// made (a read-only file system, a folder the operator may not write in) in the working
// directory.
TEST_P(WriteFaults, AWorkingDirectoryThatCannotTakeTheTemporaryFile)
{
    for (const FolderState state :
         {FolderState::Full, FolderState::ReadOnly, FolderState::Unwritable}) {
        SCOPED_TRACE(FolderName(state));
        probe->outcome.reset();
        const wxString folder = work.File(FolderName(state));
        ASSERT_TRUE(wxMkdir(folder));
        ASSERT_TRUE(wxSetWorkingDirectory(folder));
        const wxString temporary = folder + "/" + wxFileName(ResultsPath()).GetFullName();
        int outcome = 0;
        {
            const FolderFault fault(folder, state, kRoom);
            wxTEST_DIALOG(outcome = StartAndRun(), Report(),
                          ExpectBox(wxString::Format(kTemporaryBox, temporary), kWriteCaption,
                                    kErrorBox));
            EXPECT_GT(fault.Refused(), 0) << "the folder was never tried";
        }
        wxSetWorkingDirectory(work.Path());
        EXPECT_EQ(END_MEASURE_NOT_WRITTEN, outcome);
        ExpectNothingWritten(temporary);
        EXPECT_EQ("", wxJoin(FilesIn(folder), ' ').utf8_string()) << "nothing cut left behind";
    }
}

// A full file system of its own: the rename is refused, and the copy beside the results file
// is cut short.
TEST_P(WriteFaults, AFullDestinationFolder)
{
    ExpectTheMoveRefused(FolderState::Full);
}

// A disk that fails a flush: of the results file before it is moved, or of the exchange
// folder's entry for it after. The results are not written (a results file already moved in is
// taken back), with the box of the step that failed; EINVAL from the folder only says that it
// cannot be flushed, and the results stand.
TEST_P(WriteFaults, AFailedFlushWritesNothing)
{
    const wxString name = wxFileName(ResultsPath()).GetFullName();
    const std::string temporary = testing_support::RealPath(work.Path()) + "/" + name.utf8_string();
    const std::string folder = testing_support::RealPath(exchange.Path());
    struct Case {
        const char* what;
        bool folder;  // the exchange folder's flush, else the results file's own
        int error;
        const wxString* box;  // nullptr: written
    };
    for (const Case& c : {Case{"the results file's flush fails", false, EIO, &kTemporaryBox},
                          Case{"the exchange folder's flush fails", true, EIO, &kMoveBox},
                          Case{"the exchange folder cannot be flushed", true, EINVAL, nullptr}}) {
        SCOPED_TRACE(c.what);
        probe->outcome.reset();
        testing_support::FsyncSpy spy;
        spy.FailWhen([&](const testing_support::Flush& f) {
            return f.folder == c.folder && f.path == (c.folder ? folder : temporary) ? c.error : 0;
        });
        int outcome = 0;
        if (c.box) {
            wxTEST_DIALOG(
                outcome = StartAndRun(), Report(),
                ExpectBox(wxString::Format(*c.box, c.folder ? ResultsPath() : TemporaryPath()),
                          kWriteCaption, kErrorBox));
            EXPECT_EQ(END_MEASURE_NOT_WRITTEN, outcome);
            ExpectNothingWritten();
            const wxArrayString left = FilesIn(exchange.Path());
            EXPECT_EQ(1u, left.size()) << "only the acceptance file: " << wxJoin(left, ' ');
        } else {
            wxTEST_DIALOG(outcome = StartAndRun(), Report());
            EXPECT_EQ(END_MEASURE_WRITTEN, outcome);
            EXPECT_EQ(0u, ReadBytes(ResultsPath()).rfind("[ProvaFari]\r\n", 0));
        }
        EXPECT_EQ(0u, FilesIn(work.Path()).size()) << "a temporary file stays";
        size_t failed = 0;
        for (const testing_support::Flush& f : spy.Flushes())
            failed += f.error == c.error;
        EXPECT_EQ(1u, failed) << "the flush meant to fail was made once";
        // The next case starts without results, whatever this one left.
        wxRemoveFile(ResultsPath());
        wxRemoveFile(TemporaryPath());
    }
}

// Working in the exchange folder itself, the temporary file and the results file would share
// one name: an agreed overwrite that then fails (the write, or the signature) must not cost the
// old results as well.
TEST_P(WriteFaults, AFailedOverwriteInTheExchangeFolderKeepsTheOldResults)
{
    ASSERT_TRUE(wxSetWorkingDirectory(exchange.Path()));
    const wxString name = wxFileName(ResultsPath()).GetFullName();
    const ExpectBox overwrite("Overhaul file \"" + name +
                                  "\" already exist, overwrite it?\n\nATTENTION: By selecting "
                                  "to not overwrite the file, the acquired data will be lost!",
                              kWriteCaption, wxYES_NO | wxICON_EXCLAMATION, wxID_YES);
    // The box names the temporary file the program tried to write; it must not stay either.
    class WriteFailed : public wxExpectModalBase<wxMessageDialog, WriteFailed> {
    protected:
        int OnInvoked(wxMessageDialog* dlg) const override
        {
            EXPECT_TRUE(dlg->GetMessage().StartsWith("Unable to write the overhaul data: error "
                                                     "creating the temporary file \""))
                << dlg->GetMessage();
            EXPECT_EQ(dlg->GetTitle(), kWriteCaption);
            return wxID_OK;
        }
    };

    WriteBytes(ResultsPath(), "old");
    int outcome = 0;
    {
        std::unique_ptr<FileSizeLimit> limit;
        wxTEST_DIALOG(outcome = StartAndRun(),
                      ReportThen([&] { limit = std::make_unique<FileSizeLimit>(100); }),
                      overwrite, WriteFailed());
    }
    EXPECT_EQ(END_MEASURE_NOT_WRITTEN, outcome);
    EXPECT_EQ("old", ReadBytes(ResultsPath())) << "the old results were lost";
    EXPECT_EQ(2u, FilesIn(exchange.Path()).size()) << wxJoin(FilesIn(exchange.Path()), ' ');

    if (GetParam() == Generation::Second) {
        probe->outcome.reset();
        wxRemoveFile(keys.File("private.xml"));
        wxTEST_DIALOG(outcome = StartAndRun(), Report(), overwrite,
                      ExpectBox("Error loading private key from file: unable to sign the "
                                "overhaul output file.\n\nUnable to complete the overhaul "
                                "process.",
                                "Error signing overhaul output file", kErrorBox));
        EXPECT_EQ(END_MEASURE_NOT_WRITTEN, outcome);
        EXPECT_EQ("old", ReadBytes(ResultsPath())) << "the old results were lost";
        EXPECT_EQ(2u, FilesIn(exchange.Path()).size()) << wxJoin(FilesIn(exchange.Path()), ' ');
    }
    wxSetWorkingDirectory(work.Path());
}

TEST_P(WriteFaults, TheAcceptanceFileRemovedWhileTheOverhaulRuns)
{
    // The file was read at the start: the results are still written.
    int outcome = 0;
    wxTEST_DIALOG(outcome = StartAndRun(), ReportThen([&] { ASSERT_TRUE(wxRemoveFile(accPath)); }));
    EXPECT_EQ(END_MEASURE_WRITTEN, outcome);
    EXPECT_EQ(0u, ReadBytes(ResultsPath()).rfind("[ProvaFari]\r\n", 0));
    EXPECT_FALSE(wxFileExists(TemporaryPath()));
}

INSTANTIATE_TEST_SUITE_P(Road, WriteFaults,
                         ::testing::Values(Generation::First, Generation::Second),
                         [](const ::testing::TestParamInfo<Generation>& info) {
                             return GenerationName(info.param);
                         });

}  // namespace
