// A whole second-generation overhaul against the simulated tester: from the start to the signed
// results file, checked by openssl; the notes dialog for manual entries; the protocol check of
// the start; and the signing failures, which write nothing.
#include <gtest/gtest.h>
#include <wx/debug.h>
#include <wx/textctrl.h>

#include "measurement/dlgnotes.h"
#include "report/dlgreport.h"
#include "support/crypto_test_util.h"
#include "tests/measurement/road_fixture.h"

using namespace road_testing;
using app_testing::ExpectBox;
using app_testing::kErrorBox;
using testing_support::FixturePath;
using testing_support::ReadBytes;
using testing_support::WriteBytes;

namespace {

// Opens the notes dialog's layout members to the expectation.
struct NotesAccess : dlgNotes {
    // C++ lets a derived class form a pointer to a protected base member only through its own
    // name. The resulting type belongs to dlgNotesGUI, so the pointer works on any dlgNotes and no
    // NotesAccess object is ever made.
    static wxTextCtrl* dlgNotesGUI::*Text() { return &NotesAccess::m_textNotes; }
    static wxStaticText* dlgNotesGUI::*Choices() { return &NotesAccess::m_labelChoices; }
    static wxButton* dlgNotesGUI::*Confirm() { return &NotesAccess::m_btnConfirm; }
};

// The notes dialog as the operator meets it: it must list these entries; the operator types the
// text and clicks Confirm (the dialog's own handler stores the note).
class ExpectNotes : public wxExpectModalBase<dlgNotes, ExpectNotes> {
public:
    ExpectNotes(wxArrayString entries, wxString typed)
        : m_entries(std::move(entries)), m_typed(std::move(typed))
    {
    }

protected:
    // Runs in place of the modal loop when the window shows its notes dialog. The value returned
    // here is what the caller of ShowModal gets.
    int OnInvoked(dlgNotes* dlg) const override
    {
        EXPECT_EQ(dlg->GetTitle(), "Add notes");
        // Escape character 0 makes wxJoin a plain join, so the label must hold exactly the entries
        // in order, one to a line.
        EXPECT_EQ((dlg->*NotesAccess::Choices())->GetLabel(), wxJoin(m_entries, '\n', 0));
        (dlg->*NotesAccess::Text())->SetValue(m_typed);
        wxButton* confirm = dlg->*NotesAccess::Confirm();
        wxCommandEvent click(wxEVT_BUTTON, confirm->GetId());
        click.SetEventObject(confirm);
        {
            // The testing hook answers for the dialog, so it is not in its modal loop: the
            // handler's EndModal only sets the code, which the framework asserts on.
            const wxAssertHandler_t old = wxSetAssertHandler(nullptr);
            // The handler runs to its end inside this call, so asserts are silenced only for the
            // click, and the return code it sets is ready to be read below.
            confirm->ProcessWindowEvent(click);
            wxSetAssertHandler(old);
        }
        return dlg->GetReturnCode();
    }
    wxString GetDefaultDescription() const override { return "notes dialog"; }

private:
    wxArrayString m_entries;
    wxString m_typed;
};

class SecondGenerationRoad : public Road {
protected:
    // Adds the public half of the 1024-bit test key, whose private half Road::SetUp has put in the
    // keys folder. Without an openssl program the tests still run and only the signature check is
    // left out.
    void SetUp() override
    {
        Road::SetUp();
        // A failed ASSERT in Road::SetUp leaves only that function, so the failure has to be
        // looked for here before going on.
        if (HasFatalFailure())
            return;
        opensslAvailable = crypto_test::OpensslAvailable();
        if (opensslAvailable) {
            ASSERT_TRUE(crypto_test::RunQuiet(
                "openssl rsa -in " +
                crypto_test::ShellQuote(FixturePath("crypto/rsa1024/key.pem")) + " -pubout -out " +
                crypto_test::ShellQuote(scratch.File("public.pem"))));
        }
    }

    // The written file's lines, its signature checked over the Windows-1252 bytes.
    std::vector<std::string> SignedLines()
    {
        // A complete file has 47 lines: 27 in the common block (12 fixed, 4 limits, 11 more) and
        // 20 in the vehicle's section, the signature line last.
        const std::vector<std::string> lines = Lines(ReadBytes(ResultsPath()));
        EXPECT_EQ(47u, lines.size());
        // The count above is a non-fatal check, and calling back() on an empty vector is
        // undefined.
        if (lines.empty())
            return lines;
        if (opensslAvailable) {
            EXPECT_TRUE(crypto_test::OpensslVerifies(scratch.File("public.pem"), lines.back(),
                                                     crypto_test::SignedBytes(lines),
                                                     scratch.Path()))
                << "openssl does not accept the signature";
        }
        // Skips "Checksum=" (9 characters) and the signature: a 1024-bit key signs in 128 bytes,
        // which Base64 turns into 43 groups of 4, or 172 characters. The joined literals must
        // match all that follows.
        EXPECT_EQ(lines.back().substr(9 + 172), "00001" "05122011" "3" "OM-0001");
        return lines;
    }

    testing_support::TempDir scratch;
    bool opensslAvailable = false;
};

// Compares lines with the expected ones; an expected line ending in "*" only gives the start.
void ExpectLines(const std::vector<std::string>& expected, const std::vector<std::string>& lines,
                 size_t from)
{
    // Only the expected lines are walked, so surplus lines in the file go unnoticed here; the line
    // count in SignedLines catches those.
    for (size_t i = 0; i < expected.size(); ++i) {
        const size_t at = from + i;
        // Each missing line is reported by itself, without reading past the end. Messages count
        // from 1, the index from 0.
        if (at >= lines.size()) {
            ADD_FAILURE() << "missing line " << at + 1 << ": " << expected[i];
            continue;
        }
        const std::string& want = expected[i];
        if (!want.empty() && want.back() == '*') {
            // rfind with position 0 can match only at the start, so the result is 0 exactly when
            // the line begins with the text before the star: "FineMisura=*" takes any end time.
            EXPECT_EQ(0u, lines[at].rfind(want.substr(0, want.size() - 1), 0))
                << "line " << at + 1 << ": " << lines[at];
        } else {
            EXPECT_EQ(want, lines[at]) << "line " << at + 1;
        }
    }
}

// Builds the 27 lines that come before the vehicle's section, which therefore starts at index 27.
// The limits are a parameter because a car and a motorcycle list them in a different order.
std::vector<std::string> Block1(const std::vector<std::string>& limits,
                                const std::string& note = std::string())
{
    // One calendar year from today, written as day, month, year: a run on 5 March 2024 expects
    // 05032025.
    const std::string expiry =
        (wxDateTime::Today() + wxDateSpan::Year()).Format("%d%m%Y").ToStdString();
    std::vector<std::string> lines = {
        "[ProvaFari]", "Marca=Simulated Optics", "Tipo=SIM-1", "NumOmologa=OM-0001",
        "NumSerie=SN000001", "NumVersioneSoftware=1.0.0", "DataScadenza=" + expiry,
        "Note=" + note, "NumVersioneProtocollo=200", "DataVersioneProtocollo=11082009",
        "TipoCollegamento=DIR", "CircolareApplicata=64/404/2005"};
    // The limits land at index 12, after the fixed lines; the note stays at index 7 whatever their
    // number.
    lines.insert(lines.end(), limits.begin(), limits.end());
    const std::vector<std::string> rest = {
        "ChecksumRS=", "ModuloChiaveRS=", "EsponenteChiaveRS=", "IDChiaveRS=", "DataRegChiaveRS=",
        "CodErrore=", "DataMisura=" + wxDateTime::Now().Format("%d%m%Y").ToStdString(),
        "InizioMisura=*", "FineMisura=*", "Operatore=LUCIA BIANCHI", ""};
    lines.insert(lines.end(), rest.begin(), rest.end());
    return lines;
}

TEST_F(SecondGenerationRoad, ACarFromTheStartToTheSignedFile)
{
    // Must come before StartAndRun, since the window is made on the path this call sets. It also
    // switches the tester to protocol "200".
    UseSecondGeneration();
    tester.SetMeasuringRounds(1);
    int outcome = 0;
    // No manual entries: no notes dialog.
    wxTEST_DIALOG(outcome = StartAndRun(), wxExpectDismissableModal<dlgReport>(0));
    EXPECT_EQ(END_MEASURE_WRITTEN, outcome);

    const std::vector<std::string> lines = SignedLines();
    ExpectLines(Block1({"LimiteMinLuxAnab=2500", "LimiteMaxLuxAnab=30000",
                        "LimiteMinLuxAbb=12000", "LimiteMaxLuxAbb=150000"}),
                lines, 0);
    // Compared from index 27, just after the common block. The checksum is starred because
    // SignedLines has already checked it.
    ExpectLines({"[ProvaFariAuto]", "AltezzaAnab=80", "TipoAnab=A", "VertAnabDx=R",
                 "VertAnabSx=R", "VertAbbDx=R", "VertAbbSx=R", "OrizzAnabDx=R", "OrizzAnabSx=R",
                 "OrizzAbbDx=R", "OrizzAbbSx=R", "IllumLuxAnabDx=9800", "IllumLuxAnabSx=10150",
                 "IllumLuxAbbDx=48000", "IllumLuxAbbSx=47200", "EsitoIllumLuxAnabDx=R",
                 "EsitoIllumLuxAnabSx=R", "EsitoIllumLuxAbbDx=R", "EsitoIllumLuxAbbSx=R",
                 "Checksum=*"},
                lines, 27);
    // After a successful end the temporary file is gone from the working directory, while the
    // acceptance file is left in place.
    EXPECT_FALSE(wxFileExists(TemporaryPath()));
    EXPECT_TRUE(wxFileExists(accPath));
    // The tester was told the vehicle of the file.
    const std::optional<testersim::VehicleData> sent = tester.CurrentVehicle();
    ASSERT_TRUE(sent.has_value());
    // The file's word LEGGERO reaches the tester as the single letter L.
    EXPECT_EQ("L", sent->vehicleClass);
    EXPECT_EQ("EF456GH", sent->plate);
}

TEST_F(SecondGenerationRoad, AMotorcycleWithOneHeadlight)
{
    UseSecondGeneration(SecondGenerationVehicle::Motorcycle());
    int outcome = 0;
    wxTEST_DIALOG(outcome = StartAndRun(), wxExpectDismissableModal<dlgReport>(0));
    EXPECT_EQ(END_MEASURE_WRITTEN, outcome);

    const std::optional<testersim::VehicleData> sent = tester.CurrentVehicle();
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ("M", sent->vehicleClass);
    EXPECT_EQ(1, sent->headlights);

    const std::vector<std::string> lines = SignedLines();
    // For a motorcycle the Abb limits come before the Anab ones, the reverse of the car's order.
    ExpectLines(Block1({"LimiteMinLuxAbb=12000", "LimiteMaxLuxAbb=150000",
                        "LimiteMinLuxAnab=2500", "LimiteMaxLuxAnab=30000"}),
                lines, 0);
    // With one headlight the values sit under the UnicoSx keys. The Dx keys are still written,
    // with N for outcomes and nothing for the lux, so the section keeps its 20 lines.
    ExpectLines({"[ProvaFariMoto]", "AltezzaAnab=75", "TipoAnab=A", "VertAnabDx=N",
                 "VertAnabUnicoSx=R", "VertAbbDx=N", "VertAbbUnicoSx=R", "OrizzAnabDx=N",
                 "OrizzAnabUnicoSx=R", "OrizzAbbDx=N", "OrizzAbbUnicoSx=R", "IllumLuxAnabDx=",
                 "IllumLuxAnabUnicoSx=10150", "IllumLuxAbbDx=", "IllumLuxAbbUnicoSx=47200",
                 "EsitoIllumLuxAnabDx=N", "EsitoIllumLuxAnabUnicoSx=R", "EsitoIllumLuxAbbDx=N",
                 "EsitoIllumLuxAbbUnicoSx=R", "Checksum=*"},
                lines, 27);
}

TEST_F(SecondGenerationRoad, ManualEntriesAskForANoteThatTheFileCarries)
{
    UseSecondGeneration();
    testersim::ResultRecord record;
    // A leading # marks a value as entered by hand. It must bring up an entry in the notes dialog
    // and also survive into the results file, as in AltezzaAnab=#80.
    record.height = "#80";
    record.lowRight.vert = "#R";
    record.highLeft.orizz = "#I";
    tester.SetFinal(testersim::FinalAnswer::Results(record.Text()));
    const wxArrayString entries = wxSplit(
        "Beam height inserted manually\nLow Beam Right: vertical orientation was manually "
        "evaluated\nHigh Beam Left: horizontal orientation was manually evaluated",
        '\n', 0);

    int outcome = 0;
    // Expectations are used up in the order given, so the report has to open before the notes
    // dialog. The typed text has blanks and a line break around it, which must not reach the Note
    // line.
    wxTEST_DIALOG(outcome = StartAndRun(), wxExpectDismissableModal<dlgReport>(0),
                  ExpectNotes(entries, "  Altezza e fari regolati a mano  \n"));
    EXPECT_EQ(END_MEASURE_WRITTEN, outcome);
    const std::vector<std::string> lines = SignedLines();
    ASSERT_GT(lines.size(), 30u);
    EXPECT_EQ("Note=Altezza e fari regolati a mano", lines[7]);
    EXPECT_EQ("AltezzaAnab=#80", lines[28]);
    EXPECT_EQ("VertAnabDx=#R", lines[30]);
    EXPECT_EQ("OrizzAbbSx=#I", lines[37]);

    // Closed without a note: the file is written all the same, with an empty note.
    probe->outcome.reset();
    // With the first file removed, the lines read next can only come from the second run. The
    // outcome is reset as well, or RunToEnd would take the old one for the new end.
    wxRemoveFile(ResultsPath());
    wxTEST_DIALOG(outcome = StartAndRun(), wxExpectDismissableModal<dlgReport>(0),
                  wxExpectDismissableModal<dlgNotes>(wxID_CANCEL));
    EXPECT_EQ(END_MEASURE_WRITTEN, outcome);
    const std::vector<std::string> again = SignedLines();
    ASSERT_GT(again.size(), 7u);
    EXPECT_EQ("Note=", again[7]);
}

TEST_F(SecondGenerationRoad, TheTesterMustSpeakTheProtocolOfTheFile)
{
    UseSecondGeneration();
    // Has to follow UseSecondGeneration, which sets the identity to "200"; the default one now
    // disagrees with the file.
    tester.SetIdentity(testersim::Identity());  // protocol "100"
    Measurement* m = Make();
    int result = 0;
    // Init shows the box itself and refuses, so the event loop is never run. The overhaul has not
    // ended, and TearDown destroys the window.
    wxTEST_DIALOG(result = m->Init(), ExpectBox("Invalid protocol version: \"100\"",
                                                "Headlight tester not compatible",
                                                wxOK | wxICON_EXCLAMATION));
    EXPECT_EQ(-3, result);
    EXPECT_FALSE(m->HasTester());
}

// A signing key that cannot be used: its box, outcome 2, no results and no temporary file.
TEST_F(SecondGenerationRoad, SigningKeyFailuresWriteNothing)
{
    // Expected when no complete key can be loaded from the file; the other message is for a key
    // that loads but has a size other than the 1024 bits accepted in the tests above.
    const wxString noKey = "Error loading private key from file: unable to sign the overhaul "
                           "output file.\n\nUnable to complete the overhaul process.";
    const wxString badKey = "Error initializing RSA context: unable to sign the overhaul output "
                            "file.\n\nUnable to complete the overhaul process.";
    const wxString key = keys.File("private.xml");
    struct Case {
        const char* what;
        std::function<void()> spoil;
        wxString message;
    } cases[] = {
        {"missing", [&] { wxRemoveFile(key); }, noKey},
        // A folder at the key's name cannot be read by anyone, root included.
        {"unreadable", [&] { wxRemoveFile(key); wxMkdir(key); }, noKey},
        {"malformed", [&] { WriteBytes(key, "<RSAKeyValue><Modulus>AQAB"); }, noKey},
        {"a value missing",
         [&] {
             std::string text = ReadBytes(FixturePath("crypto/rsa1024/private.xml"));
             const size_t from = text.find("<InverseQ>");
             const size_t to = text.find("</InverseQ>");
             ASSERT_NE(std::string::npos, to);
             // Cuts from the opening tag to the end of the closing one, whose 11 characters are
             // added to its position. The XML stays well formed and lacks only this value.
             text.erase(from, to + 11 - from);
             WriteBytes(key, text);
         },
         noKey},
        {"2048 bits",
         [&] { wxCopyFile(FixturePath("crypto/rsa2048/private.xml"), key); }, badKey},
        {"512 bits", [&] { wxCopyFile(FixturePath("crypto/rsa512/private.xml"), key); }, badKey},
    };
    // Once is enough for all cases, since each of them must leave the acceptance file in place.
    UseSecondGeneration();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A leftover outcome would make ended() true at once, and the case would pass on the
        // result of the one before.
        probe->outcome.reset();
        c.spoil();
        int outcome = 0;
        // The report still opens first; the signing error comes only after it is closed.
        wxTEST_DIALOG(outcome = StartAndRun(), wxExpectDismissableModal<dlgReport>(0),
                      ExpectBox(c.message, "Error signing overhaul output file", kErrorBox));
        EXPECT_EQ(END_MEASURE_NOT_WRITTEN, outcome);
        EXPECT_FALSE(wxFileExists(ResultsPath()));
        EXPECT_FALSE(wxFileExists(TemporaryPath()));
        EXPECT_TRUE(wxFileExists(accPath));
        // The "unreadable" case leaves a folder under the key's name, which would block the copy
        // that gives the next case a good key to spoil.
        if (wxDirExists(key))
            wxRmdir(key);
        ASSERT_TRUE(wxCopyFile(FixturePath("crypto/rsa1024/private.xml"), key));
    }
}

}  // namespace
