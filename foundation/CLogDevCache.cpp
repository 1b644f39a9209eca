/*
 * Keeps a bounded queue of log lines: once it is full, a new line pushes out the oldest, and the
 * rest is joined as UTF-8 on request.
 */
#include "foundation/CLogDevCache.h"

#include <algorithm>

#include "foundation/LogLevels.h"
#include "foundation/vocabulary/TextConvert.h"

CLogDevCache::CLogDevCache(std::size_t maxLines) : m_capacity(std::min(maxLines, kMaxLines)) {}

void CLogDevCache::Write(int level, const std::wstring& line) {
    // A capacity of 0 has to leave here, because the size test below would otherwise pop from an
    // empty queue.
    if (level == kLogTiming || m_capacity == 0) {
        return;
    }
    THREAD_MISC::CGuard guard(m_lock);
    if (m_lines.size() >= m_capacity) {
        m_lines.pop_front();
    }
    m_lines.push_back(line);
}

void CLogDevCache::GetText(std::string& text) const {
    text.clear();
    THREAD_MISC::CGuard guard(m_lock);
    for (const auto& line : m_lines) {
        text += WideToUtf8(line);
    }
}
