#include "tester/serial_port.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <system_error>
#include <termios.h>
#include <unistd.h>

#include "platform/executable.h"

namespace {

// The receiving thread never waits longer than this before it looks at the stop signal again,
// and never retries a failed read sooner.
constexpr int kWaitSliceMs = 250;
constexpr int kWriteLimitMs = 1000;
// The ring holds at most one byte less than its size, so "full" and "empty" differ.
constexpr unsigned kRingCapacity = 255;

// The folder is fixed for the life of the process.
const std::string& ExecutableFolder()
{
    static const std::string folder(platform::ExecutableFolder().fn_str());
    return folder;
}

// Opens the port for reading and writing and takes it for this object alone: the lock keeps
// out every other opener (root included, whom TIOCEXCL does not stop), TIOCEXCL keeps out
// programs that do not lock. Anything that is not a terminal is refused.
int OpenExclusive(unsigned port)
{
    if (port == 0)
        return -1;
    const int fd = open(SerialPort::DevicePath(port).c_str(),
                        O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (!isatty(fd) || flock(fd, LOCK_EX | LOCK_NB) != 0 || ioctl(fd, TIOCEXCL) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// The exclusive flag outlives the descriptor while anyone else keeps the device open, so it
// is cleared before the port is let go.
void ReleaseExclusive(int fd)
{
    ioctl(fd, TIOCNXCL);
    close(fd);
}

speed_t SpeedOf(uint32_t baud)
{
    switch (baud) {
    case 110: return B110;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 921600: return B921600;
    default: return B0;
    }
}

bool ConfigureLine(int fd, uint32_t baud, uint8_t dataBits, uint8_t parity, uint8_t stopBits,
                   uint8_t flow)
{
    static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    const speed_t speed = SpeedOf(baud);
    if (speed == B0 || dataBits < 5 || dataBits > 8 || parity > 4 || stopBits > 2 || flow > 2)
        return false;
    // One and a half stop bits exist only with five data bits (as on the UART itself).
    if (stopBits == 1 && dataBits != 5)
        return false;

    termios tio{};
    if (tcgetattr(fd, &tio) != 0)
        return false;
    cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    tio.c_cflag |= CLOCAL | CREAD | sizes[dataBits - 5];
    tio.c_iflag &= ~(INPCK | IXON | IXOFF | IXANY);
    switch (parity) {
    case 1: tio.c_cflag |= PARENB | PARODD; break;
    case 2: tio.c_cflag |= PARENB; break;
    case 3: tio.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case 4: tio.c_cflag |= PARENB | CMSPAR; break;
    default: break;
    }
    if (parity != 0)
        tio.c_iflag |= INPCK;
    if (stopBits != 0)
        tio.c_cflag |= CSTOPB;
    if (flow == 1)
        tio.c_cflag |= CRTSCTS;
    else if (flow == 2)
        tio.c_iflag |= IXON | IXOFF;
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    if (cfsetispeed(&tio, speed) != 0 || cfsetospeed(&tio, speed) != 0)
        return false;
    if (tcsetattr(fd, TCSANOW, &tio) != 0)
        return false;
    // DTR stays low, as the tester was used with it; a pseudo-terminal has no modem lines.
    int dtr = TIOCM_DTR;
    ioctl(fd, TIOCMBIC, &dtr);
    return true;
}

// Waits up to the given time for the stop signal; true when it came.
bool WaitForStop(int stopEvent, int timeoutMs)
{
    pollfd fd{stopEvent, POLLIN, 0};
    return poll(&fd, 1, timeoutMs) > 0 && (fd.revents & POLLIN);
}

}  // namespace

SerialPort::SerialPort(void* owner) : m_owner(owner) {}

SerialPort::~SerialPort()
{
    if (IsOpen())
        Close();
}

std::string SerialPort::LinkPath(unsigned port)
{
    return ExecutableFolder() + "/ports/COM" + std::to_string(port);
}

std::string SerialPort::DevicePath(unsigned port)
{
    const std::string link = LinkPath(port);
    struct stat entry {};
    if (lstat(link.c_str(), &entry) == 0)
        return link;
    return "/dev/ttyS" + std::to_string(port - 1);
}

bool SerialPort::Open(uint8_t port, uint32_t baud, uint8_t dataBits, uint8_t parity,
                      uint8_t stopBits, uint8_t flow)
{
    if (IsOpen())
        return false;
    const int fd = OpenExclusive(port);
    if (fd < 0)
        return false;
    const int stopEvent = ConfigureLine(fd, baud, dataBits, parity, stopBits, flow)
                              ? eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)
                              : -1;
    if (stopEvent < 0) {
        ReleaseExclusive(fd);
        return false;
    }
    m_fd = fd;
    m_stopEvent = stopEvent;
    try {
        m_thread = std::thread(&SerialPort::Receive, this);
    } catch (const std::system_error&) {
        close(m_stopEvent);
        ReleaseExclusive(m_fd);
        m_fd = m_stopEvent = -1;
        return false;
    }
    return true;
}

bool SerialPort::IsOpen() const
{
    return m_fd >= 0;
}

void SerialPort::Receive()
{
    pthread_setname_np(pthread_self(), "serial-rx");
    uint8_t buffer[kRingCapacity];
    for (;;) {
        bool full;
        {
            std::lock_guard<std::mutex> lock(m_ringLock);
            full = ((m_write - m_read) & 0xFF) == kRingCapacity;
        }
        if (full) {
            // Unread bytes are never overwritten: new ones wait in the driver meanwhile.
            if (WaitForStop(m_stopEvent, kWaitSliceMs))
                break;
            continue;
        }

        pollfd fds[2] = {{m_stopEvent, POLLIN, 0}, {m_fd, POLLIN, 0}};
        const int ready = poll(fds, 2, kWaitSliceMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready > 0 && (fds[0].revents & POLLIN))
            break;
        if (ready == 0)
            continue;

        // The read runs under the lock (it never blocks: the descriptor is non-blocking), so a
        // Purge cannot fall between the read and the copy and let old bytes survive it.
        ssize_t n = -1;
        int error = 0;
        if (ready > 0) {
            std::lock_guard<std::mutex> lock(m_ringLock);
            const size_t space = kRingCapacity - ((m_write - m_read) & 0xFF);
            n = read(m_fd, buffer, space);
            error = errno;
            if (n > 0)
                TakeBytes(buffer, static_cast<size_t>(n));
        }
        if (n > 0) {
            m_arrived.notify_all();
            continue;
        }
        if (n < 0 && (error == EAGAIN || error == EINTR))
            continue;
        // End of file or an error, as from a peer that hung up: it repeats at once, so wait.
        if (WaitForStop(m_stopEvent, kWaitSliceMs))
            break;
    }
}

void SerialPort::TakeBytes(const uint8_t* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        m_ring[m_write] = bytes[i];
        m_write = (m_write + 1) & 0xFF;
    }
}

bool SerialPort::Write(const void* bytes, size_t length)
{
    if (!IsOpen())
        return false;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(kWriteLimitMs);
    const auto* p = static_cast<const uint8_t*>(bytes);
    while (length > 0) {
        const ssize_t n = write(m_fd, p, length);
        if (n > 0) {
            p += n;
            length -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - Clock::now()).count();
        if (left <= 0) {
            // Nothing of this write may go out later, as with a cancelled write.
            tcflush(m_fd, TCOFLUSH);
            return false;
        }
        pollfd fd{m_fd, POLLOUT, 0};
        if (poll(&fd, 1, static_cast<int>(left)) < 0 && errno != EINTR)
            return false;
    }
    return true;
}

bool SerialPort::IsEmpty()
{
    std::lock_guard<std::mutex> lock(m_ringLock);
    return m_read == m_write;
}

uint8_t SerialPort::GetByte()
{
    std::lock_guard<std::mutex> lock(m_ringLock);
    if (m_read == m_write)
        return 0;
    const uint8_t byte = m_ring[m_read];
    m_read = (m_read + 1) & 0xFF;
    return byte;
}

bool SerialPort::WaitForData(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_ringLock);
    if (m_read != m_write || !IsOpen() || timeoutMs <= 0)
        return m_read != m_write;
    return m_arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [this] { return m_read != m_write; });
}

bool SerialPort::Purge()
{
    if (!IsOpen())
        return false;
    std::lock_guard<std::mutex> lock(m_ringLock);
    m_read = m_write = 0;
    return tcflush(m_fd, TCIOFLUSH) == 0;
}

void SerialPort::Close()
{
    if (!IsOpen())
        return;
    const uint64_t one = 1;
    const ssize_t signalled = write(m_stopEvent, &one, sizeof(one));
    (void)signalled;  // a fresh eventfd counter always takes 1
    if (m_thread.joinable())
        m_thread.join();
    close(m_stopEvent);
    ReleaseExclusive(m_fd);
    m_stopEvent = m_fd = -1;
}

bool SerialPort::PortExists(uint8_t port)
{
    // Only looks, never takes the port: a program opening it, or listing the ports, at the same
    // moment must not be refused because of this probe. A port held through Open carries the
    // exclusive flag: it refuses this open, or (to root, whom it does not stop) reads as set.
    if (port == 0)
        return false;
    const int fd = open(DevicePath(port).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int exclusive = 0;
    const bool free = isatty(fd) && ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive == 0;
    close(fd);
    return free;
}
