#pragma once
// Reserves a port number in the "ports" folder beside the executable, or any link path.
//
// Test cases run as parallel processes and all of a test executable's cases share that one
// folder, so every case that puts something at ports/COM<n> first claims n here. A claim is a
// non-blocking flock on a lock file beside the entry (ports/.COM<n>.lock for ports/COM<n>),
// held for the claim's life: two claimants never get the same entry, in one process or in two
// (a second simulator on the same link included), and a claim left by a process that died is
// free again at once (the kernel drops its lock). The entry belongs to the claimant; a stale
// one left by a dead process is removed when the entry is claimed again.

#include <string>

namespace testersim {

class PortClaim {
public:
    PortClaim() = default;
    ~PortClaim();
    PortClaim(const PortClaim&) = delete;
    PortClaim& operator=(const PortClaim&) = delete;

    // Claims this number; false when someone else holds it. Port 0 can be claimed too (it
    // is never opened, which is what a test of it checks).
    bool Claim(unsigned port);
    // Claims the lowest free number from 1 to 255; 0 when all are taken.
    unsigned ClaimFree();
    // Claims an arbitrary link path (lock file .<name>.lock in its folder); a stale symlink
    // there is removed, anything else is left alone. False when someone else holds it.
    bool ClaimLink(const std::string& linkPath);
    // Removes the entry and gives it back.
    void Release();

    unsigned Port() const { return m_port; }
    bool IsHeld() const { return m_lockFd >= 0; }
    // The claimed entry: ports/COM<n> beside the executable (where the program looks for port
    // n), or the claimed link path.
    const std::string& EntryPath() const { return m_entry; }

private:
    bool Lock(const std::string& entry);

    unsigned m_port = 0;
    bool m_linkOnly = false;  // remove only a symlink on release
    std::string m_entry;
    int m_lockFd = -1;
};

}  // namespace testersim
