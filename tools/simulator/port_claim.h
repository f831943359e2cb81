#pragma once
// Reserves a port number in the "ports" folder beside the executable.
//
// Test cases run as parallel processes and all of a test executable's cases share that one
// folder, so every case that puts something at ports/COM<n> first claims n here. A claim is a
// non-blocking flock on ports/.COM<n>.lock, held for the claim's life: two claimants never get
// the same number, in one process or in two, and a claim left by a process that died is free
// again at once (the kernel drops its lock). The entry ports/COM<n> belongs to the claimant;
// a stale one left by a dead process is removed when the number is claimed again.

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
    // Removes the entry and gives the number back.
    void Release();

    unsigned Port() const { return m_port; }
    bool IsHeld() const { return m_lockFd >= 0; }
    // ports/COM<n> beside the executable: where the program looks for port n.
    std::string EntryPath() const;

private:
    unsigned m_port = 0;
    int m_lockFd = -1;
};

}  // namespace testersim
