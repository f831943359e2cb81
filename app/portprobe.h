#pragma once
// Which serial ports can be opened right now, for the settings dialog's port list.

#include <vector>

// The numbers from 1 to 255 whose port SerialPort::PortExists can open now, ascending. The
// probes run side by side (a slow device must not hold up the rest), but never two at once on
// the same device: two numbers that reach one device would otherwise lock each other out.
std::vector<int> OpenablePorts();
