#pragma once

#include <deque>
#include <memory>
#include <mutex>

class CEmergencyData;

namespace shell {

// The emergency records handed to the UI thread with the window's sent messages: each send carries its own record,
// which the handler takes in the order sent before it lets the sender go, so that two senders on two threads never
// hand over one record twice and lose the other. Any thread.
class EmergencyHandOver {
public:
    void Put(std::shared_ptr<CEmergencyData> record);
    // The oldest record not yet taken; null for none.
    std::shared_ptr<CEmergencyData> Take();

private:
    std::mutex m_lock;
    std::deque<std::shared_ptr<CEmergencyData>> m_records;
};

}  // namespace shell
