#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>

namespace test {

// How a faulty link mistreats datagrams. Percentages are drawn from a generator seeded by the test, so a run is
// repeated exactly; `maxLossBurst` bounds how many datagrams in a row the drawn loss may take. The test may also
// name single datagrams by their ordinal, counted from 0 from when the plan was set.
struct FaultPlan {
    unsigned lossPercent = 0;
    unsigned duplicatePercent = 0;
    unsigned maxLossBurst = 0;
    // Every datagram is held back and goes out after the next one.
    bool reorder = false;
    std::uint32_t seed = 1;
    // Datagrams that are lost, and datagrams that go out twice.
    std::set<unsigned> lose{};
    std::set<unsigned> repeat{};
};

// Passes datagrams on to `deliver`, losing, duplicating, reordering or delaying them as the test says. Delayed
// datagrams stay held until the test releases them, so the test's own clock decides when they arrive. Any thread.
class FaultyLink {
public:
    using Deliver = std::function<void(const std::string& bytes, const sockaddr_in& peer)>;

    explicit FaultyLink(Deliver deliver);

    void SetPlan(const FaultPlan& plan);
    // The next `count` datagrams are lost, whatever the plan says.
    void DropNext(unsigned count);
    // Holds every datagram from now on, until Release.
    void Hold();
    // Delivers the held datagrams in order and stops holding.
    void Release();

    void Pass(const std::string& bytes, const sockaddr_in& peer);
    // Datagrams handed to the link so far, and those of them it lost.
    unsigned Seen() const;
    unsigned Lost() const;
    // Datagrams handed to the link whose passing on is over: lost, held, or delivered with all that delivering did.
    unsigned Handled() const;

private:
    using Datagram = std::pair<std::string, sockaddr_in>;

    bool Draw(unsigned percent);
    // Decides under the lock what goes out now.
    std::deque<Datagram> Admit(const std::string& bytes, const sockaddr_in& peer);

    Deliver m_deliver;
    mutable std::mutex m_mutex;
    FaultPlan m_plan;
    std::mt19937 m_random{1};
    unsigned m_dropNext = 0;
    unsigned m_lossBurst = 0;
    unsigned m_seen = 0;
    unsigned m_ordinal = 0;
    unsigned m_lost = 0;
    unsigned m_handled = 0;
    bool m_holding = false;
    std::deque<Datagram> m_held;
    std::optional<Datagram> m_reordered;
};

}  // namespace test
