#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/CLogDevice.h"

namespace test {

// A log device that keeps every line it receives, for tests that assert on what was logged.
class LogSink : public CLogDevice {
public:
    struct Entry {
        int level;
        std::wstring line;
    };

    void Write(int level, const std::wstring& line) override;

    std::vector<Entry> Entries() const;
    // Lines containing `text`.
    std::size_t Count(const std::wstring& text) const;
    // Forgets every line, for long runs (fuzzing) that look at one input at a time.
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

}  // namespace test
