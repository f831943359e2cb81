#include "app/portprobe.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>

#include "tester/serial_port.h"

namespace {

constexpr int kFirstPort = 1;
constexpr int kLastPort = 255;
constexpr size_t kMaxWorkers = 16;

// The device a port number leads to, links resolved; the path itself when it leads nowhere.
std::string DeviceOf(int port)
{
    const std::string path = SerialPort::DevicePath(static_cast<unsigned>(port));
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

}  // namespace

std::vector<int> OpenablePorts()
{
    // One group of port numbers per device, probed one after the other by a single worker.
    std::map<std::string, std::vector<int>> byDevice;
    for (int port = kFirstPort; port <= kLastPort; ++port)
        byDevice[DeviceOf(port)].push_back(port);
    std::vector<const std::vector<int>*> groups;
    for (const auto& entry : byDevice)
        groups.push_back(&entry.second);

    std::vector<char> open(kLastPort + 1, 0);
    const size_t workers = std::min(kMaxWorkers, groups.size());
    std::vector<std::thread> threads;
    for (size_t w = 0; w < workers; ++w) {
        threads.emplace_back([&, w] {
            for (size_t g = w; g < groups.size(); g += workers)
                for (int port : *groups[g])
                    open[port] = SerialPort::PortExists(static_cast<uint8_t>(port));
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    std::vector<int> ports;
    for (int port = kFirstPort; port <= kLastPort; ++port)
        if (open[port])
            ports.push_back(port);
    return ports;
}
