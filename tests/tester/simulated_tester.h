#pragma once
// A simulated tester on a pseudo-terminal for each test case.
//
// ctest runs every case as its own process, in parallel, and all cases of this executable find
// their ports in the one "ports" folder beside it. So no case chooses a port number: the
// simulator claims the lowest free one (testersim::PortClaim: a flock on ports/.COM<n>.lock,
// held while the case runs and dropped by the kernel if it dies), and a case that needs some
// other entry at ports/COM<n> claims its number the same way.

#include <chrono>
#include <gtest/gtest.h>
#include <string>

#include "tester/serial_port.h"
#include "tester/tester_protocol.h"
#include "tester_simulator.h"

class SimulatedTester : public ::testing::Test {
protected:
    void SetUp() override
    {
        port = tester.StartOnFreePort();
        ASSERT_NE(0u, port) << "no free port number beside the test executable";
    }

    testersim::TesterSimulator tester;
    unsigned port = 0;
};

// The same with a protocol object on the port, speaking to the tester at address 1.
class LinkedTester : public SimulatedTester {
protected:
    void SetUp() override
    {
        SimulatedTester::SetUp();
        link.m_address = 1;
        ASSERT_TRUE(link.OpenPort(static_cast<unsigned char>(port)));
    }

    TesterProtocol link;
};

// Takes count bytes from the port, waiting for them as long as they keep coming.
inline std::string TakeBytes(SerialPort& serial, size_t count)
{
    std::string bytes;
    while (bytes.size() < count) {
        if (serial.IsEmpty() && !serial.WaitForData(5000))
            break;  // nothing for five seconds: the rest is not coming
        bytes += static_cast<char>(serial.GetByte());
    }
    return bytes;
}
