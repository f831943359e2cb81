#pragma once
// Which serial ports can be opened right now, for the settings dialog's port list.

#include <vector>

// The numbers from 1 to 255 whose port SerialPort::PortExists can open now, ascending. One
// probe after the other: each is an open and a close (a few microseconds for a terminal or an
// absent node), cheaper than starting threads to share them out.
std::vector<int> OpenablePorts();
