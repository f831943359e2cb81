/*
 * Runs the connection test of the settings dialog against a simulated tester and checks what the
 * operator is shown. A test prepares the tester's identity or its scripted reply, opens the
 * dialog, chooses the port, clicks the test button and names the dialogs that must follow: the
 * result, an error or a retry question. Afterwards the port is opened once more to see that it was
 * released. Other tests need no port and look at the result dialog alone or at the function that
 * splits an answer into tokens.
 */
#include <gtest/gtest.h>
#include <string>
#include <wx/stattext.h>

#include "app/connectiontest.h"
#include "app/dlgdevicedata.h"
#include "support/test_support.h"
#include "support/box_expect.h"
#include "tests/app/setup_dialog.h"
#include "tests/tester/simulated_tester.h"

using app_testing::Click;
using app_testing::ExpectBox;
using app_testing::RunModal;
using app_testing::TestSetup;
using testing_support::TempDir;
using testersim::Reply;

namespace {

// ETB separates the tokens of an answer, RS the fields inside its data token. They are strings of
// their own because in a literal such as "\x17DAT" the D and A would be read as further hex
// digits.
const std::string ETB(1, '\x17');
const std::string RS(1, '\x1E');

// Reads the five values of the result dialog.
struct DeviceValues : dlgDeviceDataGUI {
    // The members are named through DeviceValues, which derives from the dialog class, so this
    // works even where they are protected. The pointers still have the base class type and
    // therefore apply to any dlgDeviceDataGUI.
    static wxString Of(dlgDeviceDataGUI* dlg, wxStaticText* dlgDeviceDataGUI::*member)
    {
        // GetLabelText removes the mnemonic marks, so a label A&&B reads as A&B, the text on the
        // screen.
        return (dlg->*member)->GetLabelText();
    }
    static wxStaticText* Manufacturer(dlgDeviceDataGUI* dlg)
    {
        return dlg->*(&DeviceValues::m_valueManufacturer);
    }
    static wxButton* Ok(dlgDeviceDataGUI* dlg) { return dlg->*(&DeviceValues::m_btnOk); }
    // The order is manufacturer, model, serial, software version, address; the expected lists in
    // the tests must keep it, as they are compared item by item.
    static std::vector<wxString> All(dlgDeviceDataGUI* dlg)
    {
        return {Of(dlg, &DeviceValues::m_valueManufacturer), Of(dlg, &DeviceValues::m_valueModel),
                Of(dlg, &DeviceValues::m_valueSerial), Of(dlg, &DeviceValues::m_valueSwVersion),
                Of(dlg, &DeviceValues::m_valueAddress)};
    }
};

// Expects the result dialog with these values, over the settings dialog, and closes it with OK.
class ExpectDeviceData : public wxExpectModalBase<dlgDeviceData, ExpectDeviceData> {
public:
    ExpectDeviceData(std::vector<wxString> values, wxWindow* owner)
        : m_values(std::move(values)), m_owner(owner)
    {
    }

protected:
    // Runs in place of the modal loop, and its return value is what ShowModal gives the caller. 0
    // is also what a real click on OK yields, as OkClosesIt checks.
    int OnInvoked(dlgDeviceData* dlg) const override
    {
        EXPECT_EQ(DeviceValues::All(dlg), m_values);
        EXPECT_EQ(dlg->GetTitle(), "Connection test result");
        EXPECT_EQ(dlg->GetParent(), m_owner);
        return 0;
    }

private:
    std::vector<wxString> m_values;
    wxWindow* m_owner;
};

// The tester answered, but not with its identification record.
const wxString kNoIdentification =
    "Found a compatible device but it hasn't sent its specification data.";
const wxString kNotFar = "Found attached device but it is not of 'FAR' class.";
const wxString kCantOpen = "Unable to open the selected communication port: check that the port "
                           "isn't locked by another running program.\n\nRitentare la connessione?";
const wxString kCantTalk = "Unable to talk with the card.\n\nTry again?";

ExpectBox TestError(const wxString& message)
{
    return ExpectBox(message, "Connection test error", wxOK | wxICON_ERROR);
}

// answer is the button that closes the question: with wxID_NO the connection test ends, with
// wxID_YES the tester is asked again.
ExpectBox Retry(const wxString& message, wxWindow* owner, int answer)
{
    return ExpectBox(message, "Communication error", wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION,
                     answer)
        .Owner(owner);
}

class ConnectionTest : public SimulatedTester {
protected:
    void SetUp() override
    {
        SimulatedTester::SetUp();
        setup = std::make_unique<TestSetup>(nullptr, nullptr, m_dir.File("TAVO_ZEL9.ini"));
    }

    // Shows the settings dialog, chooses the tester's port, runs the test with `expect` and
    // closes the dialog again.
    void RunTest(const std::function<void()>& test)
    {
        RunModal(*setup, [&] {
            setup->ChoosePort(static_cast<int>(port));
            // Without this check a port missing from the list would show up only later, as the box
            // about no selected port.
            ASSERT_NE(setup->m_choicePort->GetSelection(), wxNOT_FOUND);
            // Runs while the settings dialog is modal, because the expected dialogs open over it;
            // the dialog is closed only afterwards.
            test();
            setup->EndModal(wxID_CANCEL);
        });
    }
    void ClickTest() { Click(setup->m_btnTest); }

    // The port is free again once the test is over.
    void ExpectPortClosed()
    {
        // A port that is held open cannot be opened again, as the kCantOpen case below relies on,
        // so success here means that the connection test has let go of it.
        SerialPort again(nullptr);
        EXPECT_TRUE(again.Open(static_cast<uint8_t>(port), 9600, 8, 0, 0, 0));
    }

    // Declared before setup and so destroyed after it: the folder of the settings file outlives
    // the dialog.
    TempDir m_dir;
    std::unique_ptr<TestSetup> setup;
};

TEST_F(ConnectionTest, ShowsTheTestersIdentificationAndAddress)
{
    // Shown with three digits, so 7 is expected as 007.
    tester.SetAddress(7);
    testersim::Identity identity;
    identity.manufacturer = "Smith & Sons";
    identity.model = "HL-9";
    identity.serial = "SN42";
    identity.software = "2.1";
    tester.SetIdentity(identity);
    RunTest([&] {
        wxTEST_DIALOG(ClickTest(), ExpectDeviceData({"Smith & Sons", "HL-9", "SN42", "2.1", "007"},
                                                    setup.get()));
    });
    // Address 0 in the frame: any tester answers.
    const auto frames = tester.Frames();
    // A good answer ends the test, so the tester has received a single frame.
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].address, "000");
    EXPECT_EQ(frames[0].command, "ID");
    ExpectPortClosed();
}

TEST(DeviceDataDialog, AmpersandIsShownAsItself)
{
    dlgDeviceData dialog(nullptr, "A&B", "M", "S", "V", "001");
    std::vector<wxString> values = DeviceValues::All(&dialog);
    EXPECT_EQ(values[0], "A&B");
    // The label stores the doubled form, since a single & would be taken as a mnemonic mark and
    // not be shown.
    EXPECT_EQ(DeviceValues::Manufacturer(&dialog)->GetLabel(), "A&&B");
}

TEST_F(ConnectionTest, ReadsTheAnswerAsTheTesterSentIt)
{
    const std::string id = "ID" + ETB + "DAT" + ETB;
    struct Case {
        const char* what;
        Reply reply;
        std::vector<wxString> shown;  // empty: the error below instead
        wxString error;
    };
    // The first, second, fourth and sixth fields are shown. A missing or empty one stays empty and
    // those after the sixth are ignored: in the second case Ma, Mo, S and 3.0 are taken, while H,
    // 01012030, 100 and extra are passed over.
    const std::vector<Case> cases = {
        {"fewer than six fields",
         Reply().WithBody(id + "Maker" + RS + "Model" + RS + "H" + RS + "SN"),
         {"Maker", "Model", "SN", "", "001"}, ""},
        {"more than six fields",
         Reply().WithBody(id + "Ma" + RS + "Mo" + RS + "H" + RS + "S" + RS + "01012030" + RS +
                          "3.0" + RS + "100" + RS + "extra"),
         {"Ma", "Mo", "S", "3.0", "001"}, ""},
        {"empty fields in between",
         Reply().WithBody(id + "Ma" + RS + RS + "H" + RS + "S" + RS + RS + "3.0"),
         {"Ma", "", "S", "3.0", "001"}, ""},
        {"address with a letter", Reply().WithAddress("0A1"), {}, kNoIdentification},
        {"fourth token not DAT", Reply().WithBody("ID" + ETB + "ERR" + ETB + "x"), {}, kNoIdentification},
        {"echo not ID", Reply().WithBody("XX" + ETB + "DAT" + ETB + "x"), {}, kNoIdentification},
        {"no record", Reply().WithBody("ID" + ETB + "DAT" + ETB), {}, kNoIdentification},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tester.Script("ID", c.reply);
        RunTest([&] {
            if (c.shown.empty()) {
                wxTEST_DIALOG(ClickTest(), TestError(c.error));
            } else {
                wxTEST_DIALOG(ClickTest(), ExpectDeviceData(c.shown, setup.get()));
            }
        });
        // The next case uses the same port, so it has to be free at the end of every round.
        ExpectPortClosed();
    }
}

TEST_F(ConnectionTest, DeclinedRetriesEndTheTestAndFreeThePort)
{
    // A tester that does not answer: one question, declined, and nothing more.
    tester.Script("ID", Reply::Silence());
    // wxTEST_DIALOG fails on a dialog it was not told to expect, so a second question would be
    // caught here.
    RunTest([&] { wxTEST_DIALOG(ClickTest(), Retry(kCantTalk, setup.get(), wxID_NO)); });
    ExpectPortClosed();

    // A port someone else took after the list was made.
    SerialPort other(nullptr);
    RunTest([&] {
        ASSERT_TRUE(other.Open(static_cast<uint8_t>(port), 9600, 8, 0, 0, 0));
        wxTEST_DIALOG(ClickTest(), Retry(kCantOpen, setup.get(), wxID_NO));
    });
    // Must come before the check, which opens the port itself and would fail while this one holds
    // it.
    other.Close();
    ExpectPortClosed();
}

TEST_F(ConnectionTest, RetryAsksTheTesterAgain)
{
    tester.Script("ID", Reply::Silence());
    RunTest([&] {
        // The silent reply serves the first question only; after Yes the tester answers with its
        // default identity and address.
        wxTEST_DIALOG(ClickTest(), Retry(kCantTalk, setup.get(), wxID_YES),
                      ExpectDeviceData({"Simulated Optics", "SIM-1", "SN000001", "1.0.0", "001"},
                                       setup.get()));
    });
    EXPECT_EQ(tester.Frames().size(), 2u);
    ExpectPortClosed();
}

TEST_F(ConnectionTest, NoSelectedPortOpensNothing)
{
    RunModal(*setup, [&] {
        // Uses RunModal directly, because RunTest would choose a port first.
        setup->m_choicePort->SetSelection(wxNOT_FOUND);
        wxTEST_DIALOG(ClickTest(), TestError("No serial port is selected."));
        setup->EndModal(wxID_CANCEL);
    });
    EXPECT_TRUE(tester.Frames().empty());
}

TEST(DeviceDataDialog, OkClosesIt)
{
    dlgDeviceData dialog(nullptr, "M", "Mo", "S", "V", "001");
    EXPECT_EQ(dialog.GetDefaultItem(), DeviceValues::Ok(&dialog));  // so Enter presses it
    EXPECT_EQ(RunModal(dialog, [&] { Click(DeviceValues::Ok(&dialog)); }), 0);
}

TEST(TesterIdentity, ReadsTheTokensOfTheAnswer)
{
    const std::string id = "FAR" + ETB + "001" + ETB + "ID" + ETB + "DAT" + ETB;
    struct Case {
        std::string answer;
        IdentityCheck check;
    };
    // A first token other than FAR gives NotFar. After that the address must be a number: "-12"
    // passes, while an empty one and "1 2" give NoSpecData, as does an answer that stops after
    // DAT. A further token behind the data does no harm.
    const Case cases[] = {
        {"", IdentityCheck::NotFar},
        {"FAX" + ETB + "001" + ETB + "ID" + ETB + "DAT" + ETB + "a", IdentityCheck::NotFar},
        {"FAR" + ETB + ETB + "ID" + ETB + "DAT" + ETB + "a", IdentityCheck::NoSpecData},
        {"FAR" + ETB + "-12" + ETB + "ID" + ETB + "DAT" + ETB + "a", IdentityCheck::Ok},
        {"FAR" + ETB + "1 2" + ETB + "ID" + ETB + "DAT" + ETB + "a", IdentityCheck::NoSpecData},
        {"FAR" + ETB + "001" + ETB + "ID" + ETB + "DAT", IdentityCheck::NoSpecData},
        {id + "a" + ETB + "more", IdentityCheck::Ok},
    };
    for (const Case& c : cases) {
        TesterIdentity identity;
        EXPECT_EQ(ReadTesterIdentity(wxString::FromUTF8(c.answer), identity), c.check)
            << wxString::FromUTF8(c.answer);
    }
    TesterIdentity identity;
    ASSERT_EQ(ReadTesterIdentity(wxString::FromUTF8(id + "Ma" + RS + "Mo"), identity),
              IdentityCheck::Ok);
    EXPECT_EQ(identity.manufacturer, "Ma");
    EXPECT_EQ(identity.model, "Mo");
    // The record has just two fields, so the remaining values come back empty and the result is
    // still Ok.
    EXPECT_EQ(identity.serial, "");
    EXPECT_EQ(identity.softwareVersion, "");
    // Taken as text from the second token, so the leading zeros are kept.
    EXPECT_EQ(identity.address, "001");
}

}  // namespace
