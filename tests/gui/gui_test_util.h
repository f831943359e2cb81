#pragma once
// Helpers shared by the layout tests.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/confbase.h>
#include <wx/fileconf.h>
#include <wx/event.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/validate.h>
#include <wx/window.h>

#include "support/test_support.h"

namespace gui_test {

// Collects every log message while it lives (and shows none).
class LogCapture : public wxLog {
public:
    LogCapture() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~LogCapture() override { wxLog::SetActiveTarget(m_previous); }

    std::vector<wxString> messages;

protected:
    void DoLogTextAtLevel(wxLogLevel, const wxString& msg) override { messages.push_back(msg); }

private:
    wxLog* m_previous;
};

// Counts the events of one type that nothing along their way handled: an event whose handlers
// all skipped it ends at the application object.
class UnhandledProbe {
public:
    explicit UnhandledProbe(wxEventType type) : m_type(type)
    {
        wxTheApp->Bind(m_type, &UnhandledProbe::OnEvent, this);
    }
    ~UnhandledProbe() { wxTheApp->Unbind(m_type, &UnhandledProbe::OnEvent, this); }

    int count = 0;

private:
    void OnEvent(wxEvent& event)
    {
        ++count;
        event.Skip();
    }
    wxEventType m_type;
};

// A configuration store of its own for the window persistence, in a temporary folder, so no
// test writes to the user's store or meets what another test stored.
class TempConfig {
public:
    TempConfig()
        : m_config(new wxFileConfig(wxEmptyString, wxEmptyString, m_dir.File("config.ini"),
                                    wxEmptyString, wxCONFIG_USE_LOCAL_FILE))
    {
        m_previous = wxConfigBase::Set(m_config);
    }
    ~TempConfig()
    {
        wxConfigBase::Set(m_previous);
        delete m_config;
    }
    TempConfig(const TempConfig&) = delete;
    TempConfig& operator=(const TempConfig&) = delete;

    wxFileConfig& Config() { return *m_config; }

private:
    testing_support::TempDir m_dir;
    wxFileConfig* m_config;
    wxConfigBase* m_previous = nullptr;
};

// The application registers every image handler before it builds a window.
inline void InitImageHandlers()
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxInitAllImageHandlers();
}

// Sends a click of the button (or any command source) the way the control itself would.
inline bool Click(wxWindow* control, wxEventType type = wxEVT_BUTTON)
{
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    return control->ProcessWindowEvent(event);
}

// Builds a recording window, destroys it, builds another and fires one event at it: only the
// new window's handler may see it, exactly once.
template <typename Window, typename Fire>
void ExpectConnectedAfresh(Fire fire, const std::string& expectedCall)
{
    std::vector<std::string> first;
    std::vector<std::string> second;
    delete new Window(&first);
    std::unique_ptr<Window> window(new Window(&second));
    fire(*window);
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(std::vector<std::string>{expectedCall}, second);
}

// Same size and the same pixels, transparency included.
inline bool SameImage(const wxImage& a, const wxImage& b)
{
    if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize() || a.HasAlpha() != b.HasAlpha())
        return false;
    const size_t pixels = static_cast<size_t>(a.GetWidth()) * a.GetHeight();
    if (std::memcmp(a.GetData(), b.GetData(), pixels * 3) != 0)
        return false;
    return !a.HasAlpha() || std::memcmp(a.GetAlpha(), b.GetAlpha(), pixels) == 0;
}

// Counts the times the framework moves data into the window it is set on: the default
// handling of the dialog initialisation event does that for every child.
class TransferProbe : public wxValidator {
public:
    explicit TransferProbe(int* count) : m_count(count) {}
    wxObject* Clone() const override { return new TransferProbe(m_count); }
    bool TransferToWindow() override
    {
        ++*m_count;
        return true;
    }
    bool TransferFromWindow() override { return true; }
    bool Validate(wxWindow*) override { return true; }

private:
    int* m_count;
};

}  // namespace gui_test
