/*
 * Puts each datagram through a fixed series of decisions and delivers what comes out. Pass has
 * Admit decide under the lock and then calls the receiver without it; Release does the same for
 * what Hold kept back. The plan, its random generator and the counters share that one lock.
 */
#include "tests/support/service/FaultyLink.h"

namespace test {

FaultyLink::FaultyLink(Deliver deliver) : m_deliver(std::move(deliver)) {}

void FaultyLink::SetPlan(const FaultPlan& plan) {
    std::lock_guard lock(m_mutex);
    m_plan = plan;
    m_random.seed(plan.seed);
    // A pending DropNext, a datagram waiting to be reordered and the totals outlive a change of
    // plan.
    m_lossBurst = 0;
    m_ordinal = 0;
}

void FaultyLink::DropNext(unsigned count) {
    std::lock_guard lock(m_mutex);
    m_dropNext = count;
}

void FaultyLink::Hold() {
    std::lock_guard lock(m_mutex);
    m_holding = true;
}

void FaultyLink::Release() {
    std::deque<Datagram> released;
    {
        std::lock_guard lock(m_mutex);
        m_holding = false;
        released.swap(m_held);
    }
    // Delivered outside the lock, since the mutex is not recursive and a receiver may call the
    // link again.
    for (const auto& [bytes, peer] : released) {
        m_deliver(bytes, peer);
    }
}

unsigned FaultyLink::Seen() const {
    std::lock_guard lock(m_mutex);
    return m_seen;
}

unsigned FaultyLink::Lost() const {
    std::lock_guard lock(m_mutex);
    return m_lost;
}

unsigned FaultyLink::Handled() const {
    std::lock_guard lock(m_mutex);
    return m_handled;
}

void FaultyLink::Pass(const std::string& bytes, const sockaddr_in& peer) {
    for (const auto& [out, to] : Admit(bytes, peer)) {
        m_deliver(out, to);
    }
    std::lock_guard lock(m_mutex);
    ++m_handled;
}

bool FaultyLink::Draw(unsigned percent) {
    // At 30, remainders 0 to 29 hit. At 0 nothing is drawn, so the random sequence does not
    // advance.
    return percent != 0 && m_random() % 100 < percent;
}

std::deque<FaultyLink::Datagram> FaultyLink::Admit(const std::string& bytes, const sockaddr_in& peer) {
    std::lock_guard lock(m_mutex);
    ++m_seen;
    const unsigned ordinal = m_ordinal++;
    const bool dropped = m_dropNext > 0;
    if (dropped) {
        --m_dropNext;
    }
    if (dropped || m_plan.lose.contains(ordinal)) {
        ++m_lost;
        return {};
    }
    // The draw comes before the burst check, so it uses up a number even when the burst limit
    // spares the datagram. A limit of 0 turns drawn loss off.
    if (Draw(m_plan.lossPercent) && m_lossBurst < m_plan.maxLossBurst) {
        ++m_lossBurst;
        ++m_lost;
        return {};
    }
    m_lossBurst = 0;
    std::deque<Datagram> out{{bytes, peer}};
    if (Draw(m_plan.duplicatePercent) || m_plan.repeat.contains(ordinal)) {
        out.emplace_back(bytes, peer);
    }
    if (m_plan.reorder) {
        // Datagrams swap in pairs: A, B, C, D go out as B, A, D, C. An odd last one waits for a
        // successor.
        if (!m_reordered) {
            m_reordered = out.front();
            out.pop_front();
        } else {
            out.push_back(*std::exchange(m_reordered, std::nullopt));
        }
    }
    if (m_holding) {
        m_held.insert(m_held.end(), out.begin(), out.end());
        return {};
    }
    return out;
}

}  // namespace test
