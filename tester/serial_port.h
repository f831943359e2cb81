#pragma once
// One serial port with its own receiving thread: every byte that arrives goes into a 256-byte
// ring, which the owner's thread drains while it waits for a reply of the tester.
//
// Port n is the entry "ports/COM<n>" beside the executable when it exists (a symlink to a
// /dev/ttyUSB*, /dev/ttyS* or a pseudo-terminal), otherwise /dev/ttyS<n-1>. The port is held
// exclusively: a second open of it, from this process or another, fails while it is open.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

class SerialPort {
public:
    // The owner is the object that creates the port. Received bytes are never announced with
    // a wxCommEvent: nothing in the program asks for it, so the port keeps no threshold.
    explicit SerialPort(void* owner);
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Parity and stop bits use the Windows codes the callers know: parity 0 none, 1 odd,
    // 2 even, 3 mark, 4 space; stop bits 0 one, 1 one and a half, 2 two. Flow 0 none,
    // 1 hardware (RTS/CTS), 2 XON/XOFF. Port 0 never opens.
    bool Open(uint8_t port, uint32_t baud, uint8_t dataBits, uint8_t parity, uint8_t stopBits,
              uint8_t flow);
    bool IsOpen() const;
    // True when every byte was handed to the driver within 1000 ms.
    bool Write(const void* bytes, size_t length);
    bool IsEmpty();
    // The oldest unread byte; 0 when the ring is empty (call IsEmpty first: 0 is also data).
    uint8_t GetByte();
    // Discards the unread bytes and what the driver holds in both directions.
    bool Purge();
    void Close();

    // Waits until the ring holds an unread byte or the time has passed, without spinning;
    // true when there is something to take. The port must be open.
    bool WaitForData(int timeoutMs);

    // True when the port can be opened right now: a terminal that no one holds through Open.
    // It only looks (opens and closes it at once, taking nothing).
    static bool PortExists(uint8_t port);

    // The device path for port n, and the entry beside the executable that names it.
    static std::string DevicePath(unsigned port);
    static std::string LinkPath(unsigned port);

private:
    void Receive();
    void TakeBytes(const uint8_t* bytes, size_t count);

    void* m_owner;
    int m_fd = -1;
    std::thread m_thread;
    int m_stopEvent = -1;  // eventfd written by Close

    uint8_t m_ring[256] = {};
    unsigned m_write = 0;  // advanced only by the receiving thread
    unsigned m_read = 0;   // advanced only by the consumer
    std::mutex m_ringLock;
    std::condition_variable m_arrived;
};
