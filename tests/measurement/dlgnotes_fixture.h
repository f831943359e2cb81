#pragma once
// The notes dialog under test: its layout members opened up, beeps counted, the dialog run
// modally with the operator's actions queued inside its loop.

#include <gtest/gtest.h>

#include <functional>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include "gui/beep.h"
#include "measurement/dlgnotes.h"

namespace notes_test {

inline int g_beeps = 0;

class TestNotes : public dlgNotes {
public:
    using dlgNotes::dlgNotes;
    using dlgNotes::m_btnConfirm;
    using dlgNotes::m_labelChoices;
    using dlgNotes::m_textNotes;
};

class NotesDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxInitAllImageHandlers();
        g_beeps = 0;
        gui::SetBeepHandler([] { ++g_beeps; });
    }
    void TearDown() override { gui::SetBeepHandler(nullptr); }

    // Runs the dialog modally; inside its loop, act does what the operator does.
    static int RunModal(TestNotes& dialog, std::function<void()> act)
    {
        dialog.CallAfter(act);
        return dialog.ShowModal();
    }

    static void Confirm(TestNotes& dialog)
    {
        wxCommandEvent click(wxEVT_BUTTON, dialog.m_btnConfirm->GetId());
        click.SetEventObject(dialog.m_btnConfirm);
        dialog.m_btnConfirm->ProcessWindowEvent(click);
    }

    static void SendChar(wxWindow* target, int key)
    {
        wxKeyEvent typed(wxEVT_CHAR);
        typed.m_keyCode = key;
        typed.SetEventObject(target);
        target->ProcessWindowEvent(typed);
    }

    // Lets the display deliver simulated input until the condition holds (or 3 s pass).
    static bool YieldUntil(const std::function<bool()>& condition)
    {
        wxStopWatch watch;
        while (!condition() && watch.Time() < 3000) {
            wxYield();
            wxMilliSleep(10);
        }
        return condition();
    }
};

}  // namespace notes_test
