#pragma once

#include <deque>

#include "foundation/CLock.h"

class CClient;

// The connection-quality meter: turns the round trips of the supernode and relay keep-alives into a level from
// 0 ("Error") to 5 ("Excellent") and tells the controller when the level changes. The samples arrive on the
// link's receiving thread; suspend, resume and reset come from the controller's threads and the level is read on
// the UI thread, so the meter's state is guarded by its own lock. Logging and the controller call happen outside
// that lock.
class CQualityOfService {
public:
    explicit CQualityOfService(CClient* client);
    CQualityOfService(const CQualityOfService&) = delete;
    CQualityOfService& operator=(const CQualityOfService&) = delete;

    void AddSupernodeSample(int ms);
    // −1 marks a relay keep-alive that was not answered.
    void AddRelaySample(int ms);
    void DropRelaySamples();

    void Suspend();
    void Resume();
    void Reset();

    bool HasReported() const;
    // 0 while suspended.
    int GetLevel() const;
    // "Error", "Bad", "Poor", "Medium", "Good" or "Excellent" for the levels 0 to 5.
    static const wchar_t* LevelName(int level);

private:
    void AddSample(std::deque<int>& samples, int ms);
    // The level's name when the evaluation noted a change; null otherwise. Called with the lock held.
    const wchar_t* Evaluate();
    int LevelLocked() const;
    void Refresh();

    CClient* m_client;
    mutable THREAD_MISC::CLock m_lock;
    bool m_reported = false;
    bool m_suspended = false;
    std::deque<int> m_supernodeSamples;
    std::deque<int> m_relaySamples;
    int m_level = 5;
};
