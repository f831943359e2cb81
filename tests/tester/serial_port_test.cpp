#include <atomic>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "port_claim.h"
#include "simulated_tester.h"
#include "support/test_support.h"

using testing_support::WaitUntil;

namespace {

// The 256-byte ring keeps one slot free, so a full ring holds this many bytes.
constexpr size_t kRingHolds = 255;

bool OpenAt9600(SerialPort& serial, unsigned port)
{
    return serial.Open(static_cast<uint8_t>(port), 9600, 8, 0, 0, 0);
}

// Every byte value, twice, then a stretch that laps the ring several times.
std::string Pattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    return bytes;
}

}  // namespace

using SerialPortTest = SimulatedTester;

TEST(SerialPortNumbers, PortZeroIsNeverOpenedEvenWhenItsEntryLeadsToALine)
{
    testersim::TesterSimulator tester;
    ASSERT_TRUE(tester.StartOnPort(0)) << "port 0 entry is taken by another process";
    EXPECT_FALSE(SerialPort::PortExists(0));
    SerialPort serial(nullptr);
    EXPECT_FALSE(serial.Open(0, 9600, 8, 0, 0, 0));
    EXPECT_FALSE(serial.IsOpen());
}

TEST(SerialPortNumbers, EntryBesideTheExecutableElseTheSystemDevice)
{
    testersim::PortClaim claim;
    const unsigned port = claim.ClaimFree();
    ASSERT_NE(0u, port);
    EXPECT_EQ("/dev/ttyS" + std::to_string(port - 1), SerialPort::DevicePath(port));
    ASSERT_EQ(0, symlink("/nonexistent/tty", claim.EntryPath().c_str()));
    EXPECT_EQ(claim.EntryPath(), SerialPort::DevicePath(port));
}

TEST(SerialPortNumbers, EntriesThatAreNoTerminalAreRefused)
{
    struct Case {
        const char* what;
        bool (*make)(const std::string& path);
    };
    const Case cases[] = {
        {"regular file", [](const std::string& p) { return bool(std::ofstream(p) << "x"); }},
        {"directory", [](const std::string& p) { return mkdir(p.c_str(), 0755) == 0; }},
        {"dangling symlink",
         [](const std::string& p) { return symlink("/nonexistent/tty", p.c_str()) == 0; }},
        {"symlink to /dev/null",
         [](const std::string& p) { return symlink("/dev/null", p.c_str()) == 0; }},
        {"fifo", [](const std::string& p) { return mkfifo(p.c_str(), 0600) == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testersim::PortClaim claim;
        const unsigned port = claim.ClaimFree();
        ASSERT_NE(0u, port);
        ASSERT_TRUE(c.make(claim.EntryPath()));
        EXPECT_FALSE(SerialPort::PortExists(static_cast<uint8_t>(port)));
        SerialPort serial(nullptr);
        EXPECT_FALSE(OpenAt9600(serial, port));
        EXPECT_FALSE(serial.IsOpen());
    }
}

TEST_F(SerialPortTest, HeldPortCannotBeOpenedAgainFromHereOrAnotherProcess)
{
    EXPECT_TRUE(SerialPort::PortExists(static_cast<uint8_t>(port)));
    SerialPort first(nullptr);
    ASSERT_TRUE(OpenAt9600(first, port));
    EXPECT_FALSE(OpenAt9600(first, port)) << "a port object opens once";

    EXPECT_FALSE(SerialPort::PortExists(static_cast<uint8_t>(port)));
    SerialPort second(nullptr);
    EXPECT_FALSE(OpenAt9600(second, port));

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SerialPort other(nullptr);
        const bool opened = SerialPort::PortExists(static_cast<uint8_t>(port)) ||
                            other.Open(static_cast<uint8_t>(port), 9600, 8, 0, 0, 0);
        _exit(opened ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "another process got the port";

    // Released: the simulator still holds the line, so the exclusive flag must be gone too.
    first.Close();
    EXPECT_TRUE(SerialPort::PortExists(static_cast<uint8_t>(port)));
    EXPECT_TRUE(OpenAt9600(second, port));
}

// Listing the ports only looks: a program that opens the port, or lists the ports, while another
// lists them is never refused for it. (Another thread opens its own descriptions of the device,
// so its locks and the exclusive flag meet this one's as another process's would.)
TEST_F(SerialPortTest, ListingThePortsTakesNoneOfThem)
{
    std::atomic<bool> listing{true};
    std::atomic<int> listed{0};
    std::thread other([&] {
        while (listing) {
            SerialPort::PortExists(static_cast<uint8_t>(port));
            ++listed;
        }
    });
    int refused = 0, missed = 0, tries = 0;
    for (; tries < 300 || (listed < 3000 && tries < 100000); ++tries) {
        SerialPort serial(nullptr);
        refused += !OpenAt9600(serial, port);
        serial.Close();
        missed += !SerialPort::PortExists(static_cast<uint8_t>(port));
    }
    listing = false;
    other.join();
    EXPECT_EQ(0, refused) << "opens refused out of " << tries;
    EXPECT_EQ(0, missed) << "probes that missed the free port out of " << tries;
}

TEST_F(SerialPortTest, RejectsLineSettingsTheDeviceCannotTake)
{
    struct Case {
        uint32_t baud;
        uint8_t dataBits, parity, stopBits, flow;
        bool opens;
    };
    const Case cases[] = {
        {9600, 8, 0, 0, 0, true},   {115200, 7, 2, 2, 1, true}, {1200, 5, 3, 1, 2, true},
        {9600, 8, 4, 0, 0, true},   {12345, 8, 0, 0, 0, false}, {9600, 9, 0, 0, 0, false},
        {9600, 4, 0, 0, 0, false},  {9600, 8, 5, 0, 0, false},  {9600, 8, 0, 3, 0, false},
        {9600, 8, 0, 1, 0, false},  {9600, 8, 0, 0, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.baud << " " << int(c.dataBits) << " "
                                        << int(c.parity) << " " << int(c.stopBits) << " "
                                        << int(c.flow));
        SerialPort serial(nullptr);
        EXPECT_EQ(c.opens, serial.Open(static_cast<uint8_t>(port), c.baud, c.dataBits, c.parity,
                                       c.stopBits, c.flow));
        // A refused open leaves nothing held.
        serial.Close();
        EXPECT_TRUE(SerialPort::PortExists(static_cast<uint8_t>(port)));
    }
}

TEST_F(SerialPortTest, EveryByteValueArrivesInOrderIncludingThoseWaitingBeforeOpen)
{
    // Bytes already in the driver when the port opens come first, whole and in order.
    tester.Send("early");
    ASSERT_TRUE(tester.WaitSent(5000));
    SerialPort serial(nullptr);
    ASSERT_TRUE(OpenAt9600(serial, port));
    std::string all(256, '\0');
    for (int b = 0; b < 256; ++b)
        all[b] = static_cast<char>(b);
    tester.Send(all);
    EXPECT_EQ("early" + all, TakeBytes(serial, 5 + 256));

    // An empty ring answers 0 and stays empty.
    EXPECT_TRUE(serial.IsEmpty());
    EXPECT_EQ(0, serial.GetByte());
    EXPECT_TRUE(serial.IsEmpty());
}

TEST_F(SerialPortTest, FullRingKeepsEveryByteAndWrapsWithoutLoss)
{
    SerialPort serial(nullptr);
    ASSERT_TRUE(OpenAt9600(serial, port));
    // Far more than the ring holds, sent while nobody takes anything: the ring fills up and
    // the rest waits in the driver; nothing may be overwritten or dropped.
    const std::string sent = Pattern(1000);
    tester.Send(sent);
    ASSERT_TRUE(tester.WaitSent(5000));
    ASSERT_TRUE(WaitUntil([&] { return tester.Unread() == sent.size() - kRingHolds; }))
        << "the ring did not fill up: " << tester.Unread() << " bytes unread";
    EXPECT_EQ(sent, TakeBytes(serial, sent.size()));
    EXPECT_TRUE(serial.IsEmpty());
}

TEST_F(SerialPortTest, PurgeDropsUnreadBytesBothInTheRingAndTheDriver)
{
    SerialPort serial(nullptr);
    ASSERT_TRUE(OpenAt9600(serial, port));
    const std::string sent = Pattern(600);
    tester.Send(sent);  // fills the ring and leaves the rest in the driver
    ASSERT_TRUE(tester.WaitSent(5000));
    ASSERT_TRUE(WaitUntil([&] { return tester.Unread() == sent.size() - kRingHolds; }))
        << "the ring did not fill up: " << tester.Unread() << " bytes unread";
    EXPECT_TRUE(serial.Purge());
    EXPECT_TRUE(serial.IsEmpty());
    EXPECT_EQ(0u, tester.Unread()) << "bytes left in the driver would come in later";
    // Only what comes after the purge can be taken.
    tester.Send("after");
    EXPECT_EQ("after", TakeBytes(serial, 5));
    EXPECT_TRUE(serial.IsEmpty());
    EXPECT_EQ(0u, tester.Unread());
}

TEST_F(SerialPortTest, CloseWithAReadPendingEndsTheThreadAndFreesThePort)
{
    SerialPort serial(nullptr);
    ASSERT_TRUE(OpenAt9600(serial, port));
    EXPECT_FALSE(serial.WaitForData(50));  // the thread sits in its wait for bytes
    serial.Close();
    EXPECT_FALSE(serial.IsOpen());
    EXPECT_FALSE(serial.Write("x", 1));
    EXPECT_TRUE(SerialPort::PortExists(static_cast<uint8_t>(port)));
    {
        SerialPort again(nullptr);
        EXPECT_TRUE(OpenAt9600(again, port));
    }  // the destructor closes an open port
    EXPECT_TRUE(SerialPort::PortExists(static_cast<uint8_t>(port)));
}

TEST(SerialPortWrite, GivesUpWhenThePeerTakesNothing)
{
    // A peer that never reads: the line's buffers fill and the write cannot finish.
    testersim::PortClaim claim;
    const unsigned port = claim.ClaimFree();
    ASSERT_NE(0u, port);
    int master = -1, slave = -1;
    char name[128];
    ASSERT_EQ(0, openpty(&master, &slave, name, nullptr, nullptr));
    ASSERT_EQ(0, symlink(name, claim.EntryPath().c_str()));
    {
        SerialPort serial(nullptr);
        ASSERT_TRUE(serial.Open(static_cast<uint8_t>(port), 9600, 8, 0, 0, 0));
        EXPECT_TRUE(serial.Write("ok", 2));
        const std::string big(1 << 20, 'x');
        EXPECT_FALSE(serial.Write(big.data(), big.size()));
        // The port is still usable and closes normally.
        EXPECT_TRUE(serial.IsOpen());
    }
    close(master);
    close(slave);
}
