/*
 * Appends each log line to a vector under a mutex, so threads may log while a test reads, counts
 * or clears.
 */
#include "tests/support/LogSink.h"

namespace test {

void LogSink::Write(int level, const std::wstring& line) {
    std::lock_guard lock(m_mutex);
    m_entries.push_back({level, line});
}

// Returns a copy, so the caller can walk it while logging goes on.
std::vector<LogSink::Entry> LogSink::Entries() const {
    std::lock_guard lock(m_mutex);
    return m_entries;
}

std::size_t LogSink::Count(const std::wstring& text) const {
    std::lock_guard lock(m_mutex);
    std::size_t count = 0;
    for (const auto& entry : m_entries) {
        count += entry.line.find(text) != std::wstring::npos ? 1 : 0;
    }
    return count;
}

void LogSink::Clear() {
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

}  // namespace test
