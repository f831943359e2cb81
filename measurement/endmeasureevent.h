#pragma once
// The measurement window tells the main window how an overhaul ended with this event.

#include <wx/event.h>

// Outcomes carried by wxEndMeasureEvent.
enum EndMeasureOutcome {
    END_MEASURE_FAILED = -1,        // failed or aborted in the measurement window (already shown)
    END_MEASURE_WRITTEN = 0,        // results confirmed and written
    END_MEASURE_NOT_CONFIRMED = 1,  // the operator aborted in the report dialog
    END_MEASURE_NOT_WRITTEN = 2,    // confirmed, but the results file was not written
};

class wxEndMeasureEvent : public wxEvent {
public:
    explicit wxEndMeasureEvent(int outcome = 0);
    ~wxEndMeasureEvent() override {}

    int GetOutcome() const { return m_outcome; }
    wxEvent* Clone() const override { return new wxEndMeasureEvent(*this); }

private:
    int m_outcome;

    wxDECLARE_DYNAMIC_CLASS(wxEndMeasureEvent);
};

wxDECLARE_EVENT(wxEVT_END_MEASURE, wxEndMeasureEvent);
