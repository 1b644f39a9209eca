#pragma once

#include <cstdint>

#include "platform/kernel/Time.h"

// The 64-bit monotonic millisecond tick; also stored into `slot` when one is given.
std::uint64_t GetTickCount64Ms(std::uint64_t* slot = nullptr);

// The high-resolution counter, one of the process-wide objects: whether one of at least 1000 counts per second
// exists, settled when the record is made.
struct PerfCounter {
    PerfCounter();

    const bool usable;
};

// The process's PerfCounter's usable flag.
bool IsPerfCounterAvailable();

bool GetSystemFileTime(plat::FILETIME* fileTime);
// Milliseconds (seconds) since 1970 of `fileTime`, or of now when null.
std::int64_t GetUnixTimeMs(const plat::FILETIME* fileTime = nullptr);
std::int64_t GetUnixTime(const plat::FILETIME* fileTime = nullptr);
plat::FILETIME UnixTimeToFileTime(std::int64_t unixSeconds);

class CTickStamp {
public:
    void Update() { GetTickCount64Ms(&m_tick); }
    std::uint64_t Get() const { return m_tick; }

private:
    std::uint64_t m_tick = 0;
};

// An interval timer that, once expired, stays expired until its owner restarts it.
class CTickTimer {
public:
    CTickTimer() { Restart(); }

    void Restart();
    // Marks the timer expired when strictly more than `intervalMs` (> 0) has passed since its start.
    bool CheckExpired(bool take, std::int64_t intervalMs);
    bool TakeExpired(bool take);

private:
    std::uint64_t m_start = 0;
    bool m_expired = false;
};
