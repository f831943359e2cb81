// The measurement window against a simulated tester: the start, the polls, the checks of the
// signed results, the report and the results file, with every box checked.
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/textfile.h>

#include "report/dlgreport.h"
#include "support/box_expect.h"
#include "support/folder_faults.h"
#include "tests/measurement/road_fixture.h"

using namespace road_testing;
using app_testing::AbortQuestion;
using app_testing::ExpectBox;
using app_testing::kErrorBox;
using app_testing::kWarningBox;
using testing_support::ReadBytes;
using testing_support::WriteBytes;

namespace {

// These captions are matched together with the message and the style, so two failures with similar
// texts but different captions count as different outcomes.
const char* const kCommCaption = "Communication error";
const char* const kMessageCaption = "Message error";
const char* const kWriteCaption = "Error writing overhaul data";

// The report dialog answered with OK (0) or a confirmed Abort (-1).
wxExpectDismissableModal<dlgReport> Report(int answer = 0)
{
    // The hook answers in place of the operator: ShowModal returns this number without the dialog
    // waiting for input. The window under test then carries on as if the report had been closed
    // that way.
    return wxExpectDismissableModal<dlgReport>(answer);
}

bool IsTime(const std::string& text)
{
    // The length and digit checks come first, so std::stoi meets two digits each time and cannot
    // throw. "235959" passes; "240000" fails on the hour and "126000" on the minute.
    return text.size() == 6 && text.find_first_not_of("0123456789") == std::string::npos &&
           std::stoi(text.substr(0, 2)) < 24 && std::stoi(text.substr(2, 2)) < 60 &&
           std::stoi(text.substr(4, 2)) < 60;
}

std::string Today()
{
    // Day, month and four-digit year without separators, from the local clock: 5 March 2030 gives
    // "05032030". The results file, the start record and the tester's expiry date share this form.
    return wxDateTime::Now().Format("%d%m%Y").ToStdString();
}

TEST_F(Road, AWholeOverhaulWritesTheResultsFile)
{
    // Two rounds mean that the first two polls are answered "still measuring" and the third brings
    // the results. That is where the three "FN" in the command list at the end of the test come
    // from.
    tester.SetMeasuringRounds(2);
    int outcome = 0;
    wxTEST_DIALOG(outcome = StartAndRun(), Report(0));
    EXPECT_EQ(END_MEASURE_WRITTEN, outcome);

    // The file is read as raw bytes because a text reader could swallow a byte-order mark, and the
    // check below would then prove nothing.
    const std::string bytes = ReadBytes(ResultsPath());
    ASSERT_FALSE(bytes.empty());
    EXPECT_NE(0, bytes.compare(0, 3, "\xEF\xBB\xBF")) << "no byte-order mark";
    const std::vector<std::string> lines = Lines(bytes);
    testersim::Identity identity;
    // The simulator's default identity expires one calendar year from today, so the date is
    // computed here the same way. It also keeps the calibration warning out of tests that do not
    // ask for it.
    const std::string expiry = (wxDateTime::Today() + wxDateSpan::Year()).Format("%d%m%Y").ToStdString();
    // The order counts as well as the content, since the lines are compared by position. The two
    // time lines hold just their key here because their values depend on the moment of the run.
    const std::vector<std::string> expected = {
        "[ProvaFari]", "Marca=" + identity.manufacturer, "Tipo=" + identity.model,
        "NumOmologa=" + identity.homologation, "NumSerie=" + identity.serial,
        "NumVersioneSoftware=" + identity.software, "DataScadenza=" + expiry, "AltezzaAnab=80",
        "TipoAnab=A", "VertAnabDx=R", "VertAnabSx=R", "VertAbbDx=R", "VertAbbSx=R",
        "OrizzAnabDx=R", "OrizzAnabSx=R", "OrizzAbbDx=R", "OrizzAbbSx=R",
        "IllumLuxAnabDx=009800", "IllumLuxAnabSx=010150", "IllumLuxAbbDx=048000",
        "IllumLuxAbbSx=047200", "EsitoIllumLuxAnabDx=R", "EsitoIllumLuxAnabSx=R",
        "EsitoIllumLuxAbbDx=R", "EsitoIllumLuxAbbSx=R", "Esito=R", "CodErrore=",
        "DataMisura=" + Today(), "InizioMisura=", "FineMisura=", "Operatore=MARIO ROSSI"};
    // This must stop the test on a mismatch: the loop below indexes both vectors with the length
    // of one of them.
    ASSERT_EQ(expected.size(), lines.size()) << bytes;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (expected[i] == "InizioMisura=" || expected[i] == "FineMisura=") {
            // rfind with position 0 looks at the start of the line alone, so it works as "starts
            // with". It has to be an ASSERT, as substr on the next line throws when the line is
            // shorter than the key; for "InizioMisura=" the time begins at index 13.
            ASSERT_EQ(0u, lines[i].rfind(expected[i], 0)) << lines[i];
            EXPECT_TRUE(IsTime(lines[i].substr(expected[i].size()))) << lines[i];
        } else {
            EXPECT_EQ(expected[i], lines[i]) << "line " << i + 1;
        }
    }
    EXPECT_FALSE(wxFileExists(TemporaryPath()));
    EXPECT_TRUE(wxFileExists(accPath)) << "the main window deletes the acceptance file";

    // The tester saw the whole dialogue: identification, start, polls until the results.
    std::vector<std::string> commands;
    for (const testersim::ReceivedFrame& f : tester.Frames())
        commands.push_back(f.command);
    // Comparing the whole list also proves what was not sent: no further poll after the results
    // and no "AB" after a normal end.
    EXPECT_EQ((std::vector<std::string>{"ID", "ST", "FN", "FN", "FN"}), commands);
}

// The program waits a second before each poll (the other tests shorten the wait).
TEST_F(Road, PollsASecondApart)
{
    shortPoll.Release();
    // One round gives exactly two polls, one answered "still measuring" and one with the results,
    // and so the two gaps measured below.
    tester.SetMeasuringRounds(1);
    // Counts polls alone; the "ID" and "ST" frames sent before them are in the same log and would
    // otherwise pass for polls. The comparison adds 0 or 1.
    const auto polls = [this] {
        size_t n = 0;
        for (const testersim::ReceivedFrame& f : tester.Frames())
            n += f.command == "FN";
        return n;
    };
    Make();
    ASSERT_EQ(0, window->Init());
    ASSERT_EQ(0, window->StartOverhaul());
    std::vector<long> gaps;
    int outcome = 0;
    wxTEST_DIALOG(
        {
            wxLongLong last = wxGetLocalTimeMillis();
            ShowAndPoll();
            for (size_t n = 1; n <= 2; ++n) {
                // The loop has to run for the poll to go out, so a plain sleep here would wait for
                // nothing. The limit applies to each poll and makes a stalled window fail the test
                // instead of hanging it.
                ASSERT_TRUE(testing_support::PumpUntil(loop, [&] { return polls() >= n; }, 5000));
                const wxLongLong now = wxGetLocalTimeMillis();
                gaps.push_back((now - last).ToLong());
                last = now;
            }
            outcome = RunToEnd();
        },
        Report(0));
    EXPECT_EQ(END_MEASURE_WRITTEN, outcome);
    ASSERT_EQ(2u, gaps.size());
    // Seen from the loop a poll can only look later than it was, never sooner.
    EXPECT_GE(gaps[0], 950) << "the first poll";
    // The limit is looser than for the first poll because a late sighting of that one shortens
    // this gap: if it is noticed 60 ms late and the second on time, a true 1000 ms shows as 940.
    EXPECT_GE(gaps[1], 900) << "the poll after a measuring answer";
}

TEST_F(Road, TheStartReadsTheVehicleAndTheTester)
{
    Measurement* m = Make();
    // Init reads the acceptance file and identifies the tester, but it does not start anything:
    // Started() stays false until StartOverhaul has been accepted.
    ASSERT_EQ(0, m->Init());
    EXPECT_EQ("AB123CD", m->Vehicle().Targa);
    EXPECT_EQ("L", m->Vehicle().ClasseVeicolo);
    EXPECT_EQ(80, m->Vehicle().AltezzaAnab);
    EXPECT_EQ("SN000001", m->Device().NumSerie);
    EXPECT_EQ("100", m->Device().NumVersioneProtocollo);
    EXPECT_EQ("DIR", m->Device().TipoCollegamento);
    EXPECT_FALSE(m->Started());

    ASSERT_EQ(0, m->StartOverhaul());
    EXPECT_TRUE(m->Started());
    // The program and the tester derived the same vector from the same values.
    const std::optional<testersim::OverhaulIV> iv = tester.CurrentIV();
    ASSERT_TRUE(iv.has_value());
    // The length comes from the tester's vector, so the window's must be at least as long. A
    // differing vector would make the signature checks at the end of an overhaul fail, which is
    // harder to trace than a failure here.
    EXPECT_TRUE(std::equal(iv->begin(), iv->end(), m->IV()));
    const std::optional<testersim::VehicleData> sent = tester.CurrentVehicle();
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ("ZFA18800000123456", sent->chassis);
    EXPECT_EQ(Today(), sent->acceptanceDate);
}

// Values from the acceptance file and the tester show as they came: an "&" is text.
TEST_F(Road, ValuesWithAnAmpersandShowAsTheyCame)
{
    // The text controls are not public in Measurement, so this class republishes them for reading.
    // The inherited constructors let it be built like the ordinary window.
    class Shown : public Measurement {
    public:
        using Measurement::Measurement;
        using Measurement::m_textEquipManufacturer;
        using Measurement::m_textEquipModel;
        using Measurement::m_textManufacturer;
        using Measurement::m_textModel;
    };
    acceptance_testing::AcceptanceFile acc(acceptance_testing::Vehicle::Light);
    acc.Set("[DatiLibrettoVeicolo]", "Fabbrica", "B&B MOTORS");
    // Two ampersands are the telling case: a control that takes "&" as a shortcut mark would show
    // "A&&B" as "A&B", and "B&B" without its ampersand.
    acc.Set("[DatiLibrettoVeicolo]", "Tipo", "A&&B");
    ASSERT_TRUE(acc.Write(accPath));
    testersim::Identity identity;
    identity.manufacturer = "P&P OPTICS";
    identity.model = "Z&9";
    tester.SetIdentity(identity);

    Shown* shown = new Shown(probe, wxFileName(accPath), static_cast<unsigned char>(port), 1);
    // This window is built here and not by Make, so the fixture has to be told about it and the
    // key folder set by hand. Without the key folder, Init would not find the test's own shared
    // values.
    window = shown;
    shown->SetKeyFolder(keys.Path());
    ASSERT_EQ(0, shown->Init());
    EXPECT_EQ("B&B MOTORS", shown->m_textManufacturer->GetValue());
    EXPECT_EQ("A&&B", shown->m_textModel->GetValue());
    EXPECT_EQ("P&P OPTICS", shown->m_textEquipManufacturer->GetValue());
    EXPECT_EQ("Z&9", shown->m_textEquipModel->GetValue());
}

TEST_F(Road, StartFailuresShowTheirBoxAndLeaveNoLink)
{
    // The result is what Init returns. Some failures are reported by the code alone, and for those
    // a null message also leaves the caption unused.
    struct Case {
        const char* what;
        std::function<void(testersim::TesterSimulator&)> setUp;
        int result;
        const char* message;  // nullptr: no box
        const char* caption;
    } cases[] = {
        {"protocol 200 for a first-generation file",
         [](testersim::TesterSimulator& t) {
             testersim::Identity id;
             id.protocol = "200";
             t.SetIdentity(id);
         },
         -3, "Invalid protocol version: \"200\"", "Headlight tester not compatible"},
        {"six fields",
         [](testersim::TesterSimulator& t) {
             // The body is cut into separate literals because a hexadecimal escape takes in as
             // many hex digits as follow it: "\x17A" would be one character, not a separator and
             // an "A". The record holds A, B, C, D, the date and "1.0", six fields, and is refused
             // with -4.
             t.Script("ID", testersim::Reply().WithBody(
                                "ID\x17" "DAT\x17" "A\x1e" "B\x1e" "C\x1e" "D\x1e" "01012030\x1e" "1.0"));
         },
         -4, nullptr, nullptr},
        {"no record",
         [](testersim::TesterSimulator& t) { t.Script("ID", testersim::Reply().WithBody("ID\x17" "ER0")); },
         -4, nullptr, nullptr},
        {"29 February of a common year",
         [](testersim::TesterSimulator& t) {
             // The eight digits have the right shape, and day 29 and month 2 are each within
             // range. It is the year that makes the date impossible: 2023 is not a leap year, so a
             // check of the parts one by one would let it through.
             testersim::Identity id;
             id.expiry = "29022023";
             t.SetIdentity(id);
         },
         -6, "Invalid exipration date: \"29022023\"",
         "Error in data received from headlight tester"},
        {"month 13",
         [](testersim::TesterSimulator& t) {
             testersim::Identity id;
             id.expiry = "01132030";
             t.SetIdentity(id);
         },
         -6, "Invalid exipration date: \"01132030\"",
         "Error in data received from headlight tester"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.setUp(tester);
        Measurement* m = Make();
        int result = 0;
        // The two branches are equally strict: the first fails when the box is missing or differs,
        // the second when a box does appear.
        if (c.message) {
            wxTEST_DIALOG(result = m->Init(), ExpectBox(c.message, c.caption, kWarningBox));
        } else {
            EXPECT_NO_DIALOG(result = m->Init());
        }
        EXPECT_EQ(c.result, result);
        EXPECT_FALSE(m->HasTester());
        // A failed Init must leave the window unable to start; -100 is the answer when there is no
        // tester to talk to.
        EXPECT_EQ(-100, m->StartOverhaul());
        // Destroy merely queues a top-level window for deletion, so the pending ones are deleted
        // at once. The next case then starts without the old window, and the fixture's pointer is
        // cleared so that it does not refer to a deleted one.
        m->Destroy();
        window = nullptr;
        testing_support::DeletePendingWindows();
        // An identity set by one case stays in force, so the default is put back. A scripted reply
        // needs no such reset because it is used up by the request it answers.
        tester.SetIdentity(testersim::Identity());
    }
}

TEST_F(Road, AnExpiredCalibrationOnlyWarns)
{
    testersim::Identity id;
    // Today is the boundary: a calibration expiring on the current day already counts as overdue,
    // yet Init still succeeds and the overhaul can go on.
    id.expiry = Today();
    tester.SetIdentity(id);
    Measurement* m = Make();
    int result = -1;
    // The window shows the date in the form of the current locale, so the expected text is
    // formatted the same way and holds wherever the test runs.
    const wxString shown = wxDateTime::Today().Format("%x");
    wxTEST_DIALOG(result = m->Init(),
                  ExpectBox("Headlight tester calibration overdue: contact service.\n"
                            "(Expiration date: \"" + shown + "\")",
                            "Calibration expired", kWarningBox));
    EXPECT_EQ(0, result);
    EXPECT_EQ(shown, m->Expiration());
}

// The retry questions are given the measurement window as owner; it is still hidden, so the
// framework shows them as boxes of their own.
TEST_F(Road, RetriesAsLongAsTheOperatorSaysYes)
{
    // Silent twice, then the tester answers.
    tester.Script("ID", testersim::Reply::Silence());
    tester.Script("ID", testersim::Reply::Silence());
    Measurement* m = Make();
    // The same expectation is used twice below, once for each silent attempt. The third attempt is
    // answered, so a third question would fail the test. The style includes the default button,
    // which must be No.
    const ExpectBox retry = ExpectBox("Unable to talk with the card.\n\nTry again?", kCommCaption,
                                      wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, wxID_YES);
    int result = -1;
    wxTEST_DIALOG(result = m->Init(), retry, retry);
    EXPECT_EQ(0, result);
    m->Destroy();  // it holds the port
    testing_support::DeletePendingWindows();

    // One silence is enough here: after No there must be no second attempt. The result is then -2,
    // which sets a silent tester apart from a port that cannot be opened, -1.
    tester.Script("ID", testersim::Reply::Silence());
    Measurement* second = Make();
    wxTEST_DIALOG(result = second->Init(),
                  ExpectBox("Unable to talk with the card.\n\nTry again?", kCommCaption,
                            wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, wxID_NO));
    EXPECT_EQ(-2, result);
    EXPECT_FALSE(second->HasTester());
    second->Destroy();
}

TEST_F(Road, APortThatCannotBeOpenedAsksAndGivesUp)
{
    // A port of our own whose entry is a plain file: nothing there can be opened.
    testersim::PortClaim broken;
    // Zero means that no port number could be claimed, and the check below stops the test before a
    // window is built on it. The claim keeps the number for this test as long as the object lives.
    const unsigned number = broken.ClaimFree();
    ASSERT_NE(0u, number);
    ASSERT_TRUE(WriteBytes(broken.EntryPath(), "not a device"));
    window = new Measurement(probe, wxFileName(accPath), static_cast<unsigned char>(number), 1);
    window->SetKeyFolder(keys.Path());
    int result = 0;
    wxTEST_DIALOG(result = window->Init(),
                  ExpectBox("Unable to open the selected communication port: check that the port "
                            "isn't locked by another running program.\n\nRitentare la "
                            "connessione?",
                            kCommCaption, wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION, wxID_NO));
    EXPECT_EQ(-1, result);
    EXPECT_FALSE(window->HasTester());
}

TEST_F(Road, MissingSharedValuesStopTheStartBeforeThePort)
{
    for (const char* content : {"", "<TesterKey><AesKey>AAAA</AesKey></TesterKey>"}) {
        SCOPED_TRACE(content);
        // The two rounds cover a missing file and a file that holds just one of the values. Both
        // must end in the same box, which names the path so that the operator knows where to look.
        if (*content)
            WriteBytes(keys.File("tester.xml"), content);
        else
            wxRemoveFile(keys.File("tester.xml"));
        Measurement* m = Make();
        int result = 0;
        wxTEST_DIALOG(result = m->Init(),
                      ExpectBox("The values shared with the headlight tester cannot be read from "
                                "\"" + keys.File("tester.xml") + "\".\n\nUnable to start the "
                                "overhaul.",
                                "Overhaul error", kErrorBox));
        EXPECT_EQ(-5, result);
        EXPECT_FALSE(m->HasTester());
        // The frame log is empty because the shared values are checked before the tester is
        // contacted. If the order in Init changed, an "ID" would show up here.
        EXPECT_TRUE(tester.Frames().empty()) << "nothing was sent";
        m->Destroy();
        window = nullptr;
        testing_support::DeletePendingWindows();
    }
}

// Every answer to "ST" but the tester's "ER0" leaves no start: the refusal digits as they are,
// the line's failures apart from them. Where the tester may have started (the frame went out and
// no answer was understood), "AB" follows, so it does not go on measuring for nobody.
TEST_F(Road, StartAnswers)
{
    using testersim::Reply;
    using Start = frmMeasurement::StartResult;
    // The result keeps two ranges apart: a refusal gives its own digit, so "ER7" is 7, while a
    // line failure is counted down from START_LINK_FAILURE, so a timeout is that value minus 2 and
    // a wrong CRC minus 6. StartFailureText has to tell them apart by the number alone.
    struct Case {
        const char* what;
        std::function<void(testersim::TesterSimulator&)> setUp;
        int result;
        bool abortSent;
        const char* message;  // StartFailureText
    } cases[] = {
        {"busy", [](auto& t) { t.SetStartStatus(1); }, 1, false, "Error code = 'ER1'"},
        {"underway", [](auto& t) { t.SetStartStatus(3); }, 3, false, "Error code = 'ER3'"},
        {"bad data", [](auto& t) { t.SetStartStatus(7); }, 7, false, "Error code = 'ER7'"},
        {"another refusal", [](auto& t) { t.SetStartStatus(4); }, 4, false, "Error code = 'ER4'"},
        {"a further field",
         [](auto& t) { t.Script("ST", Reply().WithBody("ST\x17" "ER0\x17" "X")); },
         Start::START_MALFORMED_ANSWER, true, "Incorrect message format!"},
        {"silence", [](auto& t) { t.Script("ST", Reply::Silence()); },
         Start::START_LINK_FAILURE - 2, true, "Connection Timeout!"},
        {"not FAR", [](auto& t) { t.Script("ST", Reply().WithClass("RAF")); },
         Start::START_LINK_FAILURE - 4, true, "Wrong device tipe (not FAR)!"},
        {"another address", [](auto& t) { t.Script("ST", Reply().WithAddress("002")); },
         Start::START_LINK_FAILURE - 5, true, "Wrong device address!"},
        {"wrong CRC", [](auto& t) { t.Script("ST", Reply().WithCrc(Reply::Crc::Wrong)); },
         Start::START_LINK_FAILURE - 6, true, "CRC doesn't match!"},
        // Ten characters: too short to be a reply, whatever the tester meant.
        {"too short",
         [](auto& t) { t.Script("ST", Reply::Raw("\x02" "FAR\x17" "001\x17" "ST\x03")); },
         Start::START_LINK_FAILURE - 7, true, "Wrong answer length!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.setUp(tester);
        Measurement* m = Make();
        ASSERT_EQ(0, m->Init());
        // The log still holds the frames of earlier cases and the "ID" of this Init, so what the
        // start sends is judged relative to this count.
        const size_t before = tester.Frames().size();
        int result = 0;
        EXPECT_NO_DIALOG(result = m->StartOverhaul());
        EXPECT_EQ(c.result, result);
        EXPECT_EQ(c.message, m->StartFailureText(result));
        EXPECT_FALSE(m->Started());
        // A failed start must leave no vector behind: the sixteen bytes are cleared even where the
        // start frame had already gone out.
        EXPECT_TRUE(std::all_of(m->IV(), m->IV() + 16, [](uint8_t b) { return b == 0; }));
        // One frame is expected for a plain refusal and two where "AB" follows. The wait gives the
        // tester time to log them before the copy below is taken.
        ASSERT_TRUE(tester.WaitForFrames(before + (c.abortSent ? 2 : 1), 3000));
        const std::vector<testersim::ReceivedFrame> frames = tester.Frames();
        EXPECT_EQ("ST", frames[before].command);
        EXPECT_EQ(c.abortSent ? before + 2 : before + 1, frames.size());
        // The count check above does not end the test when it fails, so this guard keeps the index
        // inside the vector.
        if (c.abortSent && frames.size() > before + 1) {
            EXPECT_EQ("AB", frames[before + 1].command);
        }
        // Nothing to poll for.
        EXPECT_EQ(-100, m->StartPolling());
        EXPECT_FALSE(m->Polling());
        m->Destroy();
        window = nullptr;
        testing_support::DeletePendingWindows();
        // The start status also stays until changed. Back at 0, the tester accepts again, and the
        // cases that script their own reply are not mixed with an earlier refusal.
        tester.SetStartStatus(0);
    }
}

// The tester would read a backslash at the end of a text as escaping the separator after it:
// such a start is refused before anything is sent, naming the acceptance file's key.
TEST_F(Road, AChassisEndingInABackslashIsNotSent)
{
    acceptance_testing::AcceptanceFile file(acceptance_testing::Vehicle::Light);
    // The four backslashes in the source are two characters in the value set here, and reading the
    // file turns them into one. The chassis checked below therefore ends in a single backslash.
    file.Set("[DatiLibrettoVeicolo]", "Telaio", "ZFA1880000012345\\\\");
    ASSERT_TRUE(file.Write(accPath));
    Measurement* m = Make();
    ASSERT_EQ(0, m->Init());
    EXPECT_EQ("ZFA1880000012345\\", m->Vehicle().Telaio);
    const size_t before = tester.Frames().size();
    int result = 0;
    EXPECT_NO_DIALOG(result = m->StartOverhaul());
    EXPECT_EQ(frmMeasurement::START_UNSAFE_RECORD, result);
    EXPECT_EQ("The value of \"Telaio\" in the acceptance file ends in a backslash: the headlight "
              "tester would read the field after it as part of it.\n\nUnable to start the "
              "overhaul.",
              m->StartFailureText(result));
    // An unchanged count rules out "ST" and also "AB": the tester never heard of this start, so
    // there is nothing to abort.
    EXPECT_EQ(before, tester.Frames().size()) << "nothing sent";
    EXPECT_EQ(-100, m->StartPolling());
}

// Every way a poll can end the overhaul before the report: the box, outcome -1, no file.
TEST_F(Road, PollFailuresEndWithTheirBoxAndWriteNothing)
{
    using testersim::FinalAnswer;
    using testersim::Reply;
    testersim::ResultRecord broken;
    // This record is signed properly, so it passes the signature check and is refused for its
    // content. It shows that a valid signature does not excuse the record from its own rules.
    broken.inclination = 201;
    // The cases follow the order in which an answer is examined: whether it arrives at all, its
    // frame, its fields, its signature, its content, and last the status answers that carry no
    // results.
    struct Case {
        const char* what;
        std::function<void(testersim::TesterSimulator&)> setUp;
        const char* message;
        const char* caption;
        long style;
    } cases[] = {
        {"silence", [](testersim::TesterSimulator& t) { t.SetFinal(FinalAnswer::Silence()); },
         "Connection Timeout!", kCommCaption, kErrorBox},
        {"hang-up", [](testersim::TesterSimulator& t) { t.SetFinal(FinalAnswer::HangUp()); },
         "Connection Timeout!", kCommCaption, kErrorBox},
        {"wrong CRC",
         [](testersim::TesterSimulator& t) { t.Script("FN", Reply().WithCrc(Reply::Crc::Wrong)); },
         "CRC doesn't match!", kCommCaption, kErrorBox},
        {"another address",
         [](testersim::TesterSimulator& t) { t.Script("FN", Reply().WithAddress("002")); },
         "Wrong device address!", kCommCaption, kErrorBox},
        {"another device",
         [](testersim::TesterSimulator& t) { t.Script("FN", Reply().WithClass("XYZ")); },
         "Wrong device tipe (not FAR)!", kCommCaption, kErrorBox},
        {"a reply too short to be one",
         [](testersim::TesterSimulator& t) {
             t.Script("FN", Reply::Raw(std::string("\x02" "FAR\x17" "001\x03")));
         },
         "Wrong answer length!", kCommCaption, kErrorBox},
        {"three fields",
         [](testersim::TesterSimulator& t) { t.Script("FN", Reply().WithBody("FN")); },
         "Incorrect message format!", kCommCaption, kErrorBox},
        {"results without a signature",
         [](testersim::TesterSimulator& t) {
             t.Script("FN", Reply().WithBody("FN\x17" "DAT\x17" "record"));
         },
         "Incorrect message format!", kCommCaption, kErrorBox},
        {"truncated signature",
         [](testersim::TesterSimulator& t) {
             t.SetFinal(FinalAnswer::Results(std::nullopt, FinalAnswer::Signature::Truncated));
         },
         "Wrong signature lenght!\n\nThe message may have been altered.", kMessageCaption,
         kErrorBox},
        {"forged signature",
         [](testersim::TesterSimulator& t) {
             t.SetFinal(FinalAnswer::Results(std::nullopt, FinalAnswer::Signature::Forged));
         },
         "Signature doesn't match!\n\nThe message may have been altered.", kMessageCaption,
         kErrorBox},
        {"signature of another overhaul",
         [](testersim::TesterSimulator& t) {
             // The signature is well formed but made with another overhaul's vector. Accepting it
             // would let results from one vehicle pass for those of another.
             t.SetFinal(FinalAnswer::Results(std::nullopt, FinalAnswer::Signature::OtherIv));
         },
         "Signature doesn't match!\n\nThe message may have been altered.", kMessageCaption,
         kErrorBox},
        {"a rule of the record broken",
         [broken](testersim::TesterSimulator& t) { t.SetFinal(FinalAnswer::Results(broken.Text())); },
         "Wrong data returned in response message.", kMessageCaption, kErrorBox},
        {"aborted at the tester",
         [](testersim::TesterSimulator& t) { t.SetFinal(FinalAnswer::Status("ER3")); },
         "Overhaul aborted from remote device.", "Overhaul aborted", kWarningBox},
        {"another status",
         [](testersim::TesterSimulator& t) { t.SetFinal(FinalAnswer::Status("ER1")); },
         "Error code = 'ER1'", kCommCaption, kErrorBox},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The outcome of the case before is still stored in the probe. Left there, it could be
        // taken for the end of this one.
        probe->outcome.reset();
        // The final answer stays until replaced, so it is put back before setUp and not after,
        // where it would undo the case. Cases that script "FN" depend on this, as they never touch
        // the final answer themselves.
        tester.SetFinal(FinalAnswer::Results());
        c.setUp(tester);
        // The hang-up case leaves the line closed at the tester's end, and later cases need it
        // open again. A failure is recorded without leaving the loop, so the remaining cases still
        // run.
        if (!tester.Reconnect())
            ADD_FAILURE() << "cannot reconnect the tester";
        int outcome = 0;
        // The error box is the sole dialog expected, so a report opening after a bad answer would
        // fail the case too.
        wxTEST_DIALOG(outcome = StartAndRun(), ExpectBox(c.message, c.caption, c.style));
        EXPECT_EQ(END_MEASURE_FAILED, outcome);
        EXPECT_FALSE(wxFileExists(ResultsPath()));
        EXPECT_FALSE(wxFileExists(TemporaryPath()));
    }
}

// The Abort button and a close request (the window manager offers one even without a close box):
// both ask; No polls on, and the same request right after No asks again at once; Yes sends "AB"
// even to a tester that does not answer it, and whatever reaches the window after Yes, before it
// is gone (Abort, a close request, a close that cannot be refused), asks nothing and ends nothing
// a second time.
TEST_F(Road, AbortAndACloseRequestAskWhilePolling)
{
    // Close returns false when the request was vetoed. The same check runs for No and for Yes:
    // even a confirmed abort refuses the close itself, and the window goes by its own way of
    // ending.
    const struct {
        const char* what;
        std::function<void(Measurement&)> ask;
    } ways[] = {
        {"Abort", [](Measurement& w) { w.ClickAbort(); }},
        {"close request", [](Measurement& w) { EXPECT_FALSE(w.Close()); }},
    };
    // With so many rounds the results cannot arrive while the questions are being asked, so the
    // end can come from the abort alone.
    tester.SetMeasuringRounds(1000);
    // One silent reply is scripted for two passes: the first meets a tester that ignores "AB", the
    // second one that answers in the ordinary way.
    tester.Script("AB", testersim::Reply::Silence());
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        probe->outcome.reset();
        probe->ends = 0;
        Make();
        ASSERT_EQ(0, window->Init());
        ASSERT_EQ(0, window->StartOverhaul());
        ShowAndPoll();
        // Counted afresh in each pass because the log runs on through both. Waiting for two more
        // frames makes sure that polling is really underway before anything is asked.
        const size_t started = tester.Frames().size();
        ASSERT_TRUE(
            testing_support::PumpUntil(loop, [&] { return tester.Frames().size() >= started + 2; }));

        bool asked = false;
        bool askedAgain = false;
        // No poll comes between the two: the second request finds the window just as No left it.
        wxTEST_DIALOG(
            {
                way.ask(*window);
                way.ask(*window);
            },
            AbortQuestion(wxID_NO, asked), AbortQuestion(wxID_NO, askedAgain));
        EXPECT_TRUE(asked);
        EXPECT_TRUE(askedAgain) << "a request right after No asked nothing";
        EXPECT_TRUE(window->Polling());
        // Polling() alone could be true with a dead timer; a new frame at the tester proves that
        // the polls go on after No.
        const size_t before = tester.Frames().size();
        ASSERT_TRUE(
            testing_support::PumpUntil(loop, [&] { return tester.Frames().size() > before; }));
        EXPECT_FALSE(ended());

        asked = false;
        // A single question is expected although four requests are made. The last three come after
        // Yes, while the window still exists, and a further question from them would fail the
        // test.
        wxTEST_DIALOG(
            {
                way.ask(*window);
                // The window is gone only once the loop runs again.
                window->ClickAbort();
                window->Close();
                window->Close(true);
            },
            AbortQuestion(wxID_YES, asked));
        EXPECT_TRUE(asked);
        EXPECT_EQ(END_MEASURE_FAILED, RunToEnd());
        testing_support::DeletePendingWindows();  // a second end would wait behind the first
        EXPECT_EQ(1, probe->ends);
        const std::vector<testersim::ReceivedFrame> frames = tester.Frames();
        // The search starts at this pass's first frames, as the "AB" of the earlier pass is still
        // in the log. The last frame being "AB" then shows that no poll followed it.
        EXPECT_EQ(1, std::count_if(frames.begin() + started, frames.end(),
                                   [](const auto& frame) { return frame.command == "AB"; }));
        EXPECT_EQ("AB", tester.Frames().back().command);
        EXPECT_FALSE(wxFileExists(ResultsPath()));
    }
}

// A close that cannot be refused (the session ending) still tells the tester, without a question.
TEST_F(Road, ACloseThatCannotBeRefusedSendsAbort)
{
    tester.SetMeasuringRounds(1000);
    Make();
    ASSERT_EQ(0, window->Init());
    ASSERT_EQ(0, window->StartOverhaul());
    ShowAndPoll();
    // Four frames are "ID", "ST" and two polls, so the close arrives in the middle of measuring.
    ASSERT_TRUE(testing_support::PumpUntil(loop, [&] { return tester.Frames().size() >= 4; }));
    // Close(true) sends a close event that cannot be vetoed, so an answer of No could not be
    // honoured and asking would be pointless. "AB" has to go out all the same.
    EXPECT_NO_DIALOG(window->Close(true));
    EXPECT_EQ(END_MEASURE_FAILED, RunToEnd());
    EXPECT_EQ(1, probe->ends);
    EXPECT_EQ("AB", tester.Frames().back().command);
    EXPECT_FALSE(wxFileExists(ResultsPath()));
}

// While the results are being reviewed, the report's own rule holds: a close request reaching the
// hidden window neither asks nor ends the overhaul a second time.
TEST_F(Road, ACloseRequestDuringTheReportLeavesTheEndToIt)
{
    int outcome = 0;
    // The two close requests run while the report is open, and the report is then answered with
    // OK. The results must still be written, and no "AB" sent, since the tester has already
    // finished.
    wxTEST_DIALOG(outcome = StartAndRun(),
                  app_testing::ExpectModalThen<dlgReport>(0, [this] {
                      window->Close();
                      window->Close(true);
                  }));
    EXPECT_EQ(END_MEASURE_WRITTEN, outcome);
    EXPECT_EQ(1, probe->ends);
    EXPECT_TRUE(wxFileExists(ResultsPath()));
    for (const testersim::ReceivedFrame& frame : tester.Frames())
        EXPECT_NE("AB", frame.command);
}

TEST_F(Road, AbortInTheReportWritesNothing)
{
    int outcome = 0;
    wxTEST_DIALOG(outcome = StartAndRun(), Report(-1));
    // Declining the report has its own outcome, apart from END_MEASURE_FAILED: the measurement
    // itself succeeded and was then turned down by the operator.
    EXPECT_EQ(END_MEASURE_NOT_CONFIRMED, outcome);
    EXPECT_FALSE(wxFileExists(ResultsPath()));
    EXPECT_FALSE(wxFileExists(TemporaryPath()));
}

TEST_F(Road, WritingFailuresShowTheirBoxAndLeaveNoTemporaryFile)
{
    const wxString name = wxFileName(ResultsPath()).GetFullName();

    // A folder where the temporary file should go, not empty, cannot be replaced.
    ASSERT_TRUE(wxMkdir(TemporaryPath()));
    WriteBytes(TemporaryPath() + "/inside", "x");
    int outcome = 0;
    // The dialogs are expected in this order, so the test also fixes that writing begins after the
    // report is accepted.
    wxTEST_DIALOG(outcome = StartAndRun(), Report(0),
                  ExpectBox("Unable to write the overhaul data: error creating the temporary file "
                            "\"" + TemporaryPath() + "\".\n\nOverhaul aborted.",
                            kWriteCaption, kErrorBox));
    EXPECT_EQ(END_MEASURE_NOT_WRITTEN, outcome);
    EXPECT_FALSE(wxFileExists(ResultsPath()));
    // The inner file goes first because wxRmdir removes empty folders only. Unless the name is
    // freed, the second half would fail at the temporary file again and never reach the
    // destination.
    wxRemoveFile(TemporaryPath() + "/inside");
    wxRmdir(TemporaryPath());

    // A destination that cannot be written: a folder stands at its name.
    ASSERT_TRUE(wxMkdir(ResultsPath()));
    // The file inside keeps the folder from being replaced, and at the end it shows that the
    // failed write left the folder's content alone.
    WriteBytes(ResultsPath() + "/inside", "x");
    probe->outcome.reset();
    wxTEST_DIALOG(outcome = StartAndRun(), Report(0),
                  ExpectBox("Unable to write overhaul output data file to the destination "
                            "directory!\nThe destination file was \"" + ResultsPath() +
                            "\"\n\nUnable to complete the overhaul process.",
                            kWriteCaption, kErrorBox));
    EXPECT_EQ(END_MEASURE_NOT_WRITTEN, outcome);
    EXPECT_FALSE(wxFileExists(TemporaryPath()));
    EXPECT_TRUE(wxFileExists(ResultsPath() + "/inside"));
}

TEST_F(Road, AStaleTemporaryFileIsReplaced)
{
    WriteBytes(TemporaryPath(), "left by an earlier run");
    int outcome = 0;
    wxTEST_DIALOG(outcome = StartAndRun(), Report(0));
    EXPECT_EQ(END_MEASURE_WRITTEN, outcome);
    // The new file must begin with the section header. Had the text been appended to the stale
    // file, the old words would come first.
    EXPECT_EQ(0u, ReadBytes(ResultsPath()).rfind("[ProvaFari]\r\n", 0));
    EXPECT_FALSE(wxFileExists(TemporaryPath()));
}

TEST_F(Road, WorkingInTheExchangeFolderKeepsTheNewResults)
{
    // The temporary file is made in the working folder under the results file's name, so here both
    // paths are the same file. Deleting the old results before moving the new ones would then
    // delete the new ones.
    ASSERT_TRUE(wxSetWorkingDirectory(exchange.Path()));
    WriteBytes(ResultsPath(), "old");
    int outcome = 0;
    wxTEST_DIALOG(outcome = StartAndRun(), Report(0),
                  ExpectBox("Overhaul file \"" + wxFileName(ResultsPath()).GetFullName() +
                                "\" already exist, overwrite it?\n\nATTENTION: By selecting to "
                                "not overwrite the file, the acquired data will be lost!",
                            kWriteCaption, wxYES_NO | wxICON_EXCLAMATION, wxID_YES));
    EXPECT_EQ(END_MEASURE_WRITTEN, outcome);
    // "old" was the whole content before, so finding the header at the start shows that the new
    // data replaced it and survived the move.
    EXPECT_EQ(0u, ReadBytes(ResultsPath()).rfind("[ProvaFari]\r\n", 0));
}

TEST_F(Road, AMoveAcrossFileSystemsCopiesThenDeletes)
{
    const testing_support::TempDir other;
    // While this object lives, the folder behaves as if it were on another file system, where a
    // file cannot simply be renamed into the exchange folder. The results must arrive by a copy,
    // with the source deleted afterwards.
    const testing_support::FolderFault apart(other.Path(),
                                             testing_support::FolderState::OtherFileSystem);
    ASSERT_TRUE(wxSetWorkingDirectory(other.Path()));
    int outcome = 0;
    wxTEST_DIALOG(outcome = StartAndRun(), Report(0));
    EXPECT_EQ(END_MEASURE_WRITTEN, outcome);
    EXPECT_EQ(0u, ReadBytes(ResultsPath()).rfind("[ProvaFari]\r\n", 0));
    EXPECT_FALSE(wxFileExists(other.Path() + "/" + wxFileName(ResultsPath()).GetFullName()));
    // The temporary folder is deleted when this test body ends, so the process leaves it first.
    // Otherwise its working directory would be a folder that no longer exists, or one that cannot
    // be removed.
    wxSetWorkingDirectory(work.Path());
}

}  // namespace
