#pragma once
// The event a serial port can queue when a read delivered bytes. Nothing in the program
// handles it, and no port raises it (see SerialPort).

#include <cstdint>
#include <wx/event.h>

class wxCommEvent : public wxEvent {
public:
    wxCommEvent(wxEventType type, int id);
    ~wxCommEvent() override;
    wxEvent* Clone() const override;

    uint32_t GetCount() const { return m_count; }
    void SetCount(uint32_t count) { m_count = count; }

private:
    uint32_t m_count = 0;  // bytes delivered by the read that raised the event
};

extern const wxEventType wxEVT_COMM_RX;
