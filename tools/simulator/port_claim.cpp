#include "port_claim.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tester/serial_port.h"

namespace testersim {

namespace {

std::string PortsFolder()
{
    const std::string link = SerialPort::LinkPath(1);
    return link.substr(0, link.rfind('/'));
}

void RemoveEntry(const std::string& path)
{
    struct stat entry {};
    if (lstat(path.c_str(), &entry) != 0)
        return;
    if (S_ISDIR(entry.st_mode))
        rmdir(path.c_str());
    else
        unlink(path.c_str());
}

}  // namespace

PortClaim::~PortClaim()
{
    Release();
}

std::string PortClaim::EntryPath() const
{
    return SerialPort::LinkPath(m_port);
}

bool PortClaim::Claim(unsigned port)
{
    Release();
    if (port > 255)
        return false;
    const std::string folder = PortsFolder();
    mkdir(folder.c_str(), 0755);
    const std::string lockPath = folder + "/.COM" + std::to_string(port) + ".lock";
    const int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    m_lockFd = fd;
    m_port = port;
    RemoveEntry(EntryPath());  // left by a process that ended without releasing
    return true;
}

unsigned PortClaim::ClaimFree()
{
    for (unsigned port = 1; port <= 255; ++port) {
        if (Claim(port))
            return port;
    }
    return 0;
}

void PortClaim::Release()
{
    if (m_lockFd < 0)
        return;
    RemoveEntry(EntryPath());
    close(m_lockFd);
    m_lockFd = -1;
    m_port = 0;
}

}  // namespace testersim
