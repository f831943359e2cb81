// The command-line simulator (tavo-tester-sim) as the demo and people start it: its option
// checks, its help, its hold on a link, and its log of frames.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "support/test_support.h"
#include "tester/crc16.h"

// POSIX leaves this declaration to the program. Spawn passes it on, so the simulator runs with the
// environment of the test.
extern char** environ;

namespace {

using testing_support::ReadBytes;
using testing_support::TempDir;

// A simulator process with its output in files of a temporary folder.
class SimProcess {
public:
    explicit SimProcess(std::vector<std::string> arguments) : m_arguments(std::move(arguments)) {}
    // A failed ASSERT returns from the test early, and this keeps the simulator from outliving it.
    // Wait sets m_pid to 0 once it has reaped the process, so an ended process is not signalled
    // here under a number the system may have given to another.
    ~SimProcess()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

    // The argument vector points into m_arguments and the local program string, which both outlive
    // the posix_spawn call, and ends with the null pointer that exec requires. True means only
    // that the process was started; a wrong option shows later, in its exit code.
    bool Spawn()
    {
        std::vector<char*> argv;
        std::string program = TAVO_TESTER_SIM;
        argv.push_back(program.data());
        for (std::string& a : m_arguments)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string out = m_dir.File("stdout").ToStdString();
        const std::string err = m_dir.File("stderr").ToStdString();
        // These opens happen in the child, on descriptors 1 and 2, so the test's own output is
        // untouched. Out and Err read the files back by the same names.
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT, 0644);
        const int result = posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(),
                                       environ);
        posix_spawn_file_actions_destroy(&actions);
        return result == 0;
    }

    // Waits for the process to end; its exit code, or -1 when it did not end in time.
    int Wait(int timeoutMs = 10000)
    {
        // Polls with WNOHANG every 10 ms, because a blocking waitpid would hang the test on a
        // simulator that never ends. A death by signal comes back as 128 plus its number, as a
        // shell reports it: 143 for SIGTERM. After a successful wait m_pid is 0, so a second call
        // returns -1 at once.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (m_pid > 0 && std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

    int Run()
    {
        return Spawn() ? Wait() : -1;
    }

    // Only asks the process to end; Wait must follow to collect the exit code. Call it between a
    // successful Spawn and that Wait: with m_pid at 0, kill would signal the test's own process
    // group.
    void Terminate() { kill(m_pid, SIGTERM); }
    std::string Out() const { return ReadBytes(m_dir.File("stdout")); }
    std::string Err() const { return ReadBytes(m_dir.File("stderr")); }

private:
    std::vector<std::string> m_arguments;
    TempDir m_dir;
    pid_t m_pid = 0;
};

// Uses lstat, which looks at the entry itself and not at its target, so a link left behind by an
// ended simulator still counts as present.
bool IsLink(const std::string& path)
{
    struct stat entry {};
    return lstat(path.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode);
}

// The tests take the appearance of the link as the sign that the simulator can be spoken to, so
// this comes before OpenLine or readlink.
bool WaitForLink(const std::string& path)
{
    return testing_support::WaitUntil([&path] { return IsLink(path); });
}

// The CRC starts at 0xFFFF and covers the text between the STX and the CRC digits, leaving out
// both control bytes. Frame("001", "ID") gives STX, "FAR" ETB "001" ETB "ID", then "3E43" and ETX.
std::string Frame(const std::string& address, const std::string& command)
{
    const std::string text = "FAR\x17" + address + "\x17" + command;
    char crc[8];
    std::snprintf(crc, sizeof(crc), "%04X", Crc16Ccitt(0xFFFF, text.data(), text.size()));
    return "\x02" + text + crc + "\x03";
}

// Reads from fd until an ETX arrives or five seconds pass.
// The program's end of the line, raw as the serial port sets it; -1 when it cannot be opened.
int OpenLine(const std::string& link)
{
    // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
    // process.
    const int fd = open(link.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    termios tio{};
    // cfmakeraw returns nothing, hence the comma expression. In the default line mode the terminal
    // would hold input back until a newline and could echo or translate bytes, which breaks frames
    // that end in ETX.
    const bool raw =
        tcgetattr(fd, &tio) == 0 && (cfmakeraw(&tio), tcsetattr(fd, TCSANOW, &tio)) == 0;
    if (!raw) {
        close(fd);
        return -1;
    }
    return fd;
}

std::string ReadReply(int fd)
{
    std::string bytes;
    pollfd p{fd, POLLIN, 0};
    // The five seconds start again with every chunk, so they limit the silence between chunks and
    // not the whole reply. On a timeout, an error or a closed line the bytes read so far are
    // returned, and the caller's comparison fails showing them.
    while (bytes.find('\x03') == std::string::npos && poll(&p, 1, 5000) > 0) {
        char buffer[256];
        const ssize_t n = read(fd, buffer, sizeof(buffer));
        if (n <= 0)
            break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    return bytes;
}

const std::string kKeys = testing_support::FixturePath("crypto/tester").ToStdString();

}  // namespace

TEST(SimulatorCommandLine, RefusesOptionsItCannotUseNamingThem)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string named;  // what the message must name
    };
    // Among the dates, 29022023 has the right form but 2023 has no 29 February, and 3112203 is one
    // digit short. "3x" begins with a valid number, so the whole value has to be checked.
    const Case cases[] = {
        {{"--link", "x", "--address", "abc"}, "--address: 'abc'"},
        {{"--link", "x", "--address", "256"}, "--address: '256'"},
        {{"--link", "x", "--address", "0"}, "--address: '0'"},
        {{"--link", "x", "--protocol", "300"}, "--protocol: '300'"},
        {{"--link", "x", "--rounds", "-4"}, "--rounds: '-4'"},
        {{"--link", "x", "--rounds", "3x"}, "--rounds: '3x'"},
        {{"--link", "x", "--expiry", "99999999"}, "--expiry: '99999999'"},
        {{"--link", "x", "--expiry", "29022023"}, "--expiry: '29022023'"},
        {{"--link", "x", "--expiry", "3112203"}, "--expiry: '3112203'"},
        {{"--link", "x", "--start-status", "10"}, "--start-status: '10'"},
        {{"--link", "x", "--final", "bogus"}, "--final: 'bogus'"},
        {{"--link", "x", "--final", "ER"}, "--final: 'ER'"},
        {{"--link", "x", "--colour", "red"}, "unknown option '--colour'"},
        {{"--link", "x", "--rounds"}, "--rounds needs a value"},
        {{"--rounds", "2"}, "--link"},
    };
    for (const Case& c : cases) {
        SimProcess sim(c.arguments);
        // Exit code 2 stands for a refused command line; a link that is already held gives 1 in
        // the test further down.
        EXPECT_EQ(2, sim.Run()) << c.named;
        EXPECT_NE(std::string::npos, sim.Err().find(c.named)) << sim.Err();
    }
}

TEST(SimulatorCommandLine, HelpListsEveryOptionWithItsDefault)
{
    SimProcess sim({"--help"});
    ASSERT_EQ(0, sim.Run());
    const std::string help = sim.Out();
    for (const char* text : {"--link", "--keys", "--address", "--protocol", "--expiry",
                             "--manufacturer", "--start-status", "--rounds", "--final", "--pace",
                             "--help",
                             "(default 1)", "(default 100)", "(default 3)", "(default results)",
                             "(default off)", "(default 0", "demo/keys", "one year from today"})
        EXPECT_NE(std::string::npos, help.find(text)) << text;
}

TEST(SimulatorCommandLine, ASecondSimulatorOnTheSameLinkIsRefused)
{
    TempDir dir;
    const std::string link = dir.File("COM1").ToStdString();
    SimProcess first({"--link", link, "--keys", kKeys});
    ASSERT_TRUE(first.Spawn());
    ASSERT_TRUE(WaitForLink(link)) << first.Err();
    // readlink writes no terminating zero. The zeroed buffer and the size less one leave one in
    // place for the string comparison below.
    char target[256] = {};
    ASSERT_GT(readlink(link.c_str(), target, sizeof(target) - 1), 0);

    SimProcess second({"--link", link, "--keys", kKeys});
    EXPECT_EQ(1, second.Run());
    EXPECT_NE(std::string::npos, second.Err().find("another simulator holds")) << second.Err();
    // The first keeps its line behind the link.
    char still[256] = {};
    ASSERT_GT(readlink(link.c_str(), still, sizeof(still) - 1), 0);
    EXPECT_STREQ(target, still);

    first.Terminate();
    // An exit code of 0 shows that the simulator handles SIGTERM and ends by itself, which also
    // gives it the chance to remove its link.
    EXPECT_EQ(0, first.Wait());
    EXPECT_FALSE(IsLink(link));
}

TEST(SimulatorCommandLine, LogsFramesAndTheOnesForAnotherAddress)
{
    TempDir dir;
    const std::string link = dir.File("COM1").ToStdString();
    SimProcess sim({"--link", link, "--keys", kKeys, "--address", "3", "--rounds", "0"});
    ASSERT_TRUE(sim.Spawn());
    ASSERT_TRUE(WaitForLink(link)) << sim.Err();
    const int fd = OpenLine(link);
    ASSERT_GE(fd, 0);

    // The frame for 002 goes first and nothing is read in between. A reply to it would therefore
    // stand at the front of what ReadReply returns, where the check wants the answer from 003.
    const std::string other = Frame("002", "ID");
    ASSERT_EQ(static_cast<ssize_t>(other.size()), write(fd, other.data(), other.size()));
    const std::string own = Frame("003", "ID");
    ASSERT_EQ(static_cast<ssize_t>(own.size()), write(fd, own.data(), own.size()));
    const std::string reply = ReadReply(fd);
    EXPECT_EQ(0u, reply.find("\x02" "FAR\x17" "003\x17" "ID\x17" "DAT\x17")) << reply;
    close(fd);

    // The logs are read only after the process has ended, so that output it still held in its
    // buffers has reached the files.
    sim.Terminate();
    EXPECT_EQ(0, sim.Wait());
    EXPECT_NE(std::string::npos, sim.Err().find("ignored a frame for address 002")) << sim.Err();
    EXPECT_NE(std::string::npos, sim.Out().find("ID -> ID|DAT|")) << sim.Out();
}

// A tester that is not to be believed, for the demo: its manufacturer goes out as given, line
// breaks and all.
TEST(SimulatorCommandLine, TheManufacturerGoesOutAsGiven)
{
    TempDir dir;
    const std::string link = dir.File("COM1").ToStdString();
    SimProcess sim({"--link", link, "--keys", kKeys, "--manufacturer", "PEER OPTICS\r\nEsito=R"});
    ASSERT_TRUE(sim.Spawn());
    ASSERT_TRUE(WaitForLink(link)) << sim.Err();
    const int fd = OpenLine(link);
    ASSERT_GE(fd, 0);
    const std::string id = Frame("001", "ID");
    ASSERT_EQ(static_cast<ssize_t>(id.size()), write(fd, id.data(), id.size()));
    const std::string reply = ReadReply(fd);
    // The CR and LF must arrive unchanged between the ETB and the RS. The literal is cut after
    // each escape because a hex escape takes in every hex digit that follows it.
    EXPECT_NE(std::string::npos, reply.find("DAT\x17" "PEER OPTICS\r\nEsito=R\x1e" "SIM-1"))
        << reply;
    close(fd);
    sim.Terminate();
    EXPECT_EQ(0, sim.Wait());
}
