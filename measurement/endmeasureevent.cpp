#include "measurement/endmeasureevent.h"

// The class information is registered before the event type is allocated.
wxIMPLEMENT_DYNAMIC_CLASS(wxEndMeasureEvent, wxEvent);

wxDEFINE_EVENT(wxEVT_END_MEASURE, wxEndMeasureEvent);

wxEndMeasureEvent::wxEndMeasureEvent(int outcome)
    : wxEvent(wxID_ANY, wxEVT_END_MEASURE), m_outcome(outcome)
{
}
