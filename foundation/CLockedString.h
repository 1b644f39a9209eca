#pragma once

#include <string>

#include "foundation/CLock.h"

// A narrow string read and written by several threads.
class CLockedString {
public:
    std::string Get() const {
        THREAD_MISC::CGuard guard(m_lock);
        return m_value;
    }
    void Set(std::string value) {
        THREAD_MISC::CGuard guard(m_lock);
        m_value = std::move(value);
    }

private:
    mutable THREAD_MISC::CLock m_lock;
    std::string m_value;
};
