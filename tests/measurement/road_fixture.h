#pragma once
// One overhaul in process: a measurement window on an acceptance file, a simulated tester on a
// pty-backed port, the shared keys and the signing key in a keys folder of the test's own, and a
// working directory of its own (the temporary results file is written there).

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <wx/evtloop.h>
#include <wx/filefn.h>
#include <wx/frame.h>

#include "measurement/endmeasureevent.h"
#include "measurement/frmmeasurement.h"
#include "support/box_expect.h"
#include "support/pump.h"
#include "support/results_lines.h"
#include "support/short_poll.h"
#include "support/test_support.h"
#include "tester_simulator.h"
#include "support/acceptance_fixture.h"

namespace road_testing {

// The results file's lines; one not ended by CR LF, or holding a line break of its own, fails
// the test.
inline std::vector<std::string> Lines(const std::string& bytes)
{
    const testing_support::ResultsLines split = testing_support::SplitResultsFile(bytes);
    EXPECT_TRUE(split.fault.empty()) << split.fault;
    return split.lines;
}

// The vehicle of a second-generation acceptance file, in the file's own words.
struct SecondGenerationVehicle {
    std::string kind = "LEGGERO";     // TipoVeicolo
    std::string category = "M1";      // CategoriaInternazionale
    std::string height = "80";        // AltezzaAnab
    std::string headlights = "2";     // NumeroFari
    std::string left = "MISTO";       // TipoFaroUnicoSx
    std::string right = "MISTO";      // TipoFaroDx

    // A motorcycle with one headlight of this kind.
    static SecondGenerationVehicle Motorcycle(const std::string& lamp = "MISTO")
    {
        return {"MOTOVEICOLO", "L3e", "75", "1", lamp, ""};
    }
};

// A second-generation acceptance file with only what the measurement window reads (it does not
// validate the file), dated today.
inline std::string SecondGenerationText(const SecondGenerationVehicle& v)
{
    return "[Prenotazione]\r\nDataAccettazione=" + acceptance_testing::DateText().ToStdString() +
           "\r\nOperatore=LUCIA BIANCHI\r\n[DatiLibrettoVeicolo]\r\nFabbrica=PIAGGIO\r\n"
           "Tipo=BEVERLY\r\nTarga=EF456GH\r\nTelaio=ZAPM0000000654321\r\nTipoVeicolo=" +
           v.kind + "\r\nCategoriaInternazionale=" + v.category + "\r\nAltezzaAnab=" + v.height +
           "\r\nNumeroFari=" + v.headlights + "\r\nTipoFaroUnicoSx=" + v.left +
           "\r\nTipoFaroDx=" + v.right + "\r\n";
}

// Stands for the main window: it receives the end event.
class EndProbe : public wxFrame {
public:
    EndProbe() : wxFrame(nullptr, wxID_ANY, "TAVO_ZEL9 Rinda")
    {
        Bind(wxEVT_END_MEASURE, [this](wxEndMeasureEvent& e) {
            outcome = e.GetOutcome();
            ++ends;
        });
    }
    std::optional<int> outcome;
    int ends = 0;  // the main window handles each end: one per overhaul
};

// The measurement window with the members tests look at.
class Measurement : public frmMeasurement {
public:
    using frmMeasurement::frmMeasurement;
    const VehicleInfo& Vehicle() const { return m_vehicle; }
    const DeviceInfo& Device() const { return m_device; }
    const MeasureResults& Results() const { return m_results; }
    const wxArrayString& Notes() const { return m_notes; }
    bool HasTester() const { return m_tester != nullptr; }
    bool Polling() const { return m_pollTimer.IsRunning(); }
    bool Started() const { return m_startTime.IsValid(); }
    const uint8_t* IV() const { return m_overhaulIV; }
    wxString Expiration() const { return m_textExpiration->GetValue(); }
    void ClickAbort()
    {
        wxCommandEvent click(wxEVT_BUTTON, m_btnAbort->GetId());
        click.SetEventObject(m_btnAbort);
        m_btnAbort->GetEventHandler()->ProcessEvent(click);
    }
};

class Road : public ::testing::Test {
protected:
    void SetUp() override
    {
        port = tester.StartOnFreePort();
        ASSERT_NE(0u, port) << "no free port number beside the test executable";
        const wxString fixtureKeys = testing_support::FixturePath("crypto/tester");
        ASSERT_TRUE(wxCopyFile(fixtureKeys + "/tester.xml", keys.File("tester.xml")));
        ASSERT_TRUE(wxCopyFile(testing_support::FixturePath("crypto/rsa1024/private.xml"),
                               keys.File("private.xml")));
        testersim::SharedKeys shared;
        ASSERT_TRUE(testersim::LoadSharedKeys(fixtureKeys.ToStdString(), shared));
        tester.SetKeys(shared);
        tester.SetMeasuringRounds(0);
        tester.SetFinal(testersim::FinalAnswer::Results());

        previousCwd = wxGetCwd();
        ASSERT_TRUE(wxSetWorkingDirectory(work.Path()));
        accPath = exchange.File(wxString::Format("%02d000001.ACC", wxDateTime::Now().GetYear() % 100));
        ASSERT_TRUE(acceptance_testing::AcceptanceFile(acceptance_testing::Vehicle::Light)
                        .Write(accPath));
        probe = new EndProbe;
    }

    void TearDown() override
    {
        if (window && !ended())
            window->Destroy();
        probe->Destroy();
        testing_support::DeletePendingWindows();
        wxSetWorkingDirectory(previousCwd);
    }

    bool ended() const { return probe->outcome.has_value(); }

    // From now on the overhaul runs on a second-generation acceptance file for this vehicle,
    // against a tester of the second protocol.
    void UseSecondGeneration(const SecondGenerationVehicle& vehicle = SecondGenerationVehicle())
    {
        wxRemoveFile(accPath);
        accPath = exchange.File(
            wxString::Format("%02d000002.AC2", wxDateTime::Now().GetYear() % 100));
        ASSERT_TRUE(testing_support::WriteBytes(accPath, SecondGenerationText(vehicle)));
        testersim::Identity identity;
        identity.protocol = "200";
        tester.SetIdentity(identity);
    }

    // A new measurement window on the acceptance file (another one when given).
    Measurement* Make(const wxString& path = wxString())
    {
        window = new Measurement(probe, wxFileName(path.empty() ? accPath : path),
                                 static_cast<unsigned char>(port), 1);
        window->SetKeyFolder(keys.Path());
        return window;
    }

    // As the main window does after a successful start: show and poll.
    void ShowAndPoll()
    {
        window->Show();
        ASSERT_EQ(0, window->StartPolling());
    }

    // Runs the event loop until the window has told its parent how the overhaul ended.
    int RunToEnd(int ms = 20000)
    {
        EXPECT_TRUE(testing_support::PumpUntil(loop, [this] { return ended(); }, ms))
            << "the overhaul did not end";
        testing_support::DeletePendingWindows();
        window = nullptr;
        return probe->outcome.value_or(-99);
    }

    // The whole start, as the main window drives it.
    int StartAndRun()
    {
        Make();
        const int init = window->Init();
        EXPECT_EQ(0, init);
        if (init != 0)
            return -98;
        EXPECT_EQ(0, window->StartOverhaul());
        ShowAndPoll();
        return RunToEnd();
    }

    wxString ResultsPath() const
    {
        return wxFileName(accPath).GetPathWithSep() + wxFileName(accPath).GetName() + ".FAR";
    }
    wxString TemporaryPath() const { return work.File(wxFileName(ResultsPath()).GetFullName()); }

    testing_support::ShortPollInterval shortPoll;
    testersim::TesterSimulator tester;
    unsigned port = 0;
    testing_support::TempDir keys;
    testing_support::TempDir exchange;
    testing_support::TempDir work;
    wxString previousCwd;
    wxString accPath;
    wxGUIEventLoop loop;
    wxEventLoopActivator active{&loop};
    EndProbe* probe = nullptr;
    Measurement* window = nullptr;
};

}  // namespace road_testing
