#pragma once
// Overhauls run in tests poll the tester every few milliseconds instead of every second: hold a
// ShortPollInterval (a fixture member, or a local) for as long as overhauls run. It puts the
// program's own interval back when it goes, so a test that needs the real one can still check
// it (Release). Only for tests that link the measurement window.

#include "measurement/frmmeasurement.h"

namespace testing_support {

class ShortPollInterval {
public:
    static constexpr int kMs = 10;

    explicit ShortPollInterval(int ms = kMs) : m_previous(frmMeasurement::PollIntervalMs())
    {
        frmMeasurement::SetPollIntervalForTests(ms);
    }
    ~ShortPollInterval() { frmMeasurement::SetPollIntervalForTests(m_previous); }

    // Back to the interval there was before, for a test that checks the program's own.
    void Release() { frmMeasurement::SetPollIntervalForTests(m_previous); }
    ShortPollInterval(const ShortPollInterval&) = delete;
    ShortPollInterval& operator=(const ShortPollInterval&) = delete;

private:
    int m_previous;
};

}  // namespace testing_support
