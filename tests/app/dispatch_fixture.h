#pragma once
// The main window with the real Execute on a temporary station, and the whole road of an
// overhaul from Execute with the tester on a simulated port.

#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/filefn.h>

#include "measurement/endmeasureevent.h"
#include "measurement/frmmeasurement.h"
#include "report/dlgreport.h"
#include "support/acceptance_fixture.h"
#include "support/box_expect.h"
#include "support/short_poll.h"
#include "tests/app/acc_fixture.h"
#include "tests/app/main_window.h"
#include "tester_simulator.h"

namespace app_testing {

inline wxString AccName(int n)
{
    return wxString::Format("%s%06d.ACC", YearPrefix(), n);
}

class Dispatch : public testing::Test {
protected:
    // A main window on the station's folder; the settings add `more` to the file.
    void Open(const std::string& more = std::string())
    {
        station.WriteIni(station.Far(), more);
        EXPECT_NO_DIALOG(main = station.OpenDispatch());
        main->WatchDestruction(&destroyed);
    }
    void TearDown() override
    {
        if (main && !destroyed)
            main->Destroy();
        DeletePendingWindows();
    }
    // The end event as the measurement window queues it, then the loop runs it.
    void End(int outcome)
    {
        wxEndMeasureEvent event(outcome);
        main->GetEventHandler()->AddPendingEvent(event);
        DeletePendingWindows();
    }

    Station station;
    wxGUIEventLoop loop;
    wxEventLoopActivator active{&loop};
    DispatchMain* main = nullptr;
    bool destroyed = false;
};

// The whole road from Execute, with the tester on a simulated port. The measurement window finds
// the shared values in keys/ beside the test executable.
class DispatchRoad : public Dispatch {
protected:
    void SetUp() override
    {
        port = tester.StartOnFreePort();
        ASSERT_NE(0u, port);
        testersim::SharedKeys keys;
        ASSERT_TRUE(testersim::LoadSharedKeys(
            testing_support::FixturePath("crypto/tester").ToStdString(), keys));
        tester.SetKeys(keys);
        tester.SetMeasuringRounds(1);
        tester.SetFinal(testersim::FinalAnswer::Results());
        previousCwd = wxGetCwd();
        wxSetWorkingDirectory(station.Dir().Path());
        path = station.FarFile(AccName(1));
        ASSERT_TRUE(acceptance_testing::AcceptanceFile(acceptance_testing::Vehicle::Light)
                        .Write(path));
    }
    void TearDown() override
    {
        Dispatch::TearDown();
        wxSetWorkingDirectory(previousCwd);
    }
    // Runs the loop until the overhaul has ended and the main window is idle again.
    void RunUntilEnabled()
    {
        ASSERT_TRUE(PumpUntil(
            loop,
            [this] {
                DeletePendingWindows();
                return main->IsEnabled() && !Measuring();
            },
            20000));
    }
    // Execute; the operator confirms the report and the success box.
    void ExecuteAndConfirm()
    {
        wxTEST_DIALOG(
            {
                main->ClickExec();
                RunUntilEnabled();
            },
            wxExpectDismissableModal<dlgReport>(0),
            ExpectBox("Overhaul successfully completed. Data has been written to the disc!",
                      "Overhaul completed", wxOK | wxICON_INFORMATION));
    }
    // The main window's measurement window; null when none is open.
    frmMeasurement* MeasurementWindow() const
    {
        for (wxWindow* child : main->GetChildren())
            if (auto* window = dynamic_cast<frmMeasurement*>(child))
                return window;
        return nullptr;
    }
    bool Measuring() const { return MeasurementWindow() != nullptr; }
    std::string PortSetting() const
    {
        return "[Communication]\nCOMPort=" + std::to_string(port) + "\n";
    }

    testing_support::ShortPollInterval shortPoll;
    testersim::TesterSimulator tester;
    unsigned port = 0;
    wxString previousCwd;
    wxString path;
};

}  // namespace app_testing
