/*
 * Guards one text with a lock of its own: a reader gets a copy made while the lock is held, so it
 * sees a whole old or whole new text, and no reference to the shared value gets out.
 */
#pragma once

#include <string>

#include "foundation/CLock.h"

// A text read and written by several threads.
template <class Text>
class LockedText {
public:
    Text Get() const {
        THREAD_MISC::CGuard guard(m_lock);
        return m_value;
    }
    void Set(Text value) {
        THREAD_MISC::CGuard guard(m_lock);
        m_value = std::move(value);
    }

private:
    mutable THREAD_MISC::CLock m_lock;
    Text m_value;
};

using CLockedString = LockedText<std::string>;
using CLockedWideString = LockedText<std::wstring>;
