/*
 * Probes the port numbers one by one and logs each result at verbose level.
 */
#include "app/portprobe.h"

#include <wx/log.h>

#include "tester/serial_port.h"

#define wxLOG_COMPONENT "DLGSETUPCOM"

std::vector<int> OpenablePorts()
{
    std::vector<int> ports;
    // The counter is an int: a uint8_t would wrap from 255 to 0 and never end the loop.
    for (int port = 1; port <= 255; ++port) {
        if (SerialPort::PortExists(static_cast<uint8_t>(port))) {
            wxLogVerbose("Test COM%d... disponibile!", port);
            ports.push_back(port);
        } else {
            wxLogVerbose("Test COM%d... NON disponibile.", port);
        }
    }
    return ports;
}
