/*
 * Locks a file beside an entry and clears what a former holder left at the entry. Claim and
 * ClaimLink release the present claim, set m_linkOnly and call Lock, which stores descriptor and
 * path only on success. m_linkOnly must not change while a claim is held, because Release removes
 * the entry by it.
 */
#include "port_claim.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tester/serial_port.h"

namespace testersim {

namespace {

void RemoveEntry(const std::string& path, bool linkOnly)
{
    // lstat looks at the link itself, so a symlink whose target is gone is still found.
    struct stat entry {};
    if (lstat(path.c_str(), &entry) != 0)
        return;
    if (S_ISLNK(entry.st_mode) || (!linkOnly && !S_ISDIR(entry.st_mode)))
        unlink(path.c_str());
    else if (!linkOnly)
        rmdir(path.c_str());
}

}  // namespace

PortClaim::~PortClaim()
{
    Release();
}

bool PortClaim::Lock(const std::string& entry)
{
    const size_t slash = entry.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : entry.substr(0, slash);
    const std::string name = slash == std::string::npos ? entry : entry.substr(slash + 1);
    if (name.empty())
        return false;
    mkdir(folder.c_str(), 0755);
    const std::string lockPath = folder + "/." + name + ".lock";
    const int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    m_lockFd = fd;
    m_entry = entry;
    RemoveEntry(m_entry, m_linkOnly);  // left by a process that ended without releasing
    return true;
}

bool PortClaim::Claim(unsigned port)
{
    Release();
    if (port > 255)
        return false;
    m_linkOnly = false;
    if (!Lock(SerialPort::LinkPath(port)))
        return false;
    m_port = port;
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

bool PortClaim::ClaimLink(const std::string& linkPath)
{
    Release();
    m_linkOnly = true;
    return Lock(linkPath);
}

void PortClaim::Release()
{
    if (m_lockFd < 0)
        return;
    // The entry goes while the lock is still held; after close another claimant could already have
    // put its own there.
    RemoveEntry(m_entry, m_linkOnly);
    close(m_lockFd);
    m_lockFd = -1;
    m_port = 0;
    m_entry.clear();
}

}  // namespace testersim
