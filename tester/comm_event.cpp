/*
 * Allocates the event type at start-up and clones events, count included, for queuing.
 */
#include "tester/comm_event.h"

const wxEventType wxEVT_COMM_RX = wxNewEventType();

wxCommEvent::wxCommEvent(wxEventType type, int id) : wxEvent(id, type) {}

wxCommEvent::~wxCommEvent() = default;

wxEvent* wxCommEvent::Clone() const
{
    return new wxCommEvent(*this);
}
