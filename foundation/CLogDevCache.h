#pragma once

#include <deque>
#include <string>

#include "foundation/CLock.h"
#include "foundation/CLogDevice.h"

// The most recent log lines in memory, for handing on (for example with a problem report). Timing traces
// (level 4) are not kept.
class CLogDevCache : public CLogDevice {
public:
    static constexpr std::size_t kMaxLines = 5000;

    explicit CLogDevCache(std::size_t maxLines);

    void Write(int level, const std::wstring& line) override;
    // Every cached line in UTF-8, oldest first, each with its CR LF.
    void GetText(std::string& text) const;

private:
    mutable THREAD_MISC::CLock m_lock;
    std::deque<std::wstring> m_lines;
    std::size_t m_capacity;
};
