#pragma once

#include <memory>
#include <vector>

#include "audio/CAudioFilter.h"
#include "foundation/CLock.h"

// The filters of one stream, kept together so that they can be detached as a group. Held by shared pointer;
// the controller appends filters as it builds the chain.
class CAudioChain {
public:
    explicit CAudioChain(const CAudioFormat& format);
    ~CAudioChain();
    CAudioChain(const CAudioChain&) = delete;
    CAudioChain& operator=(const CAudioChain&) = delete;

    const CAudioFormat& GetFormat() const { return m_format; }
    void AddFilter(std::shared_ptr<CAudioFilter> filter);
    // The filters in the order they were added.
    std::vector<std::shared_ptr<CAudioFilter>> GetFilters();
    // Detaches every filter and lets go of them. Any thread; serialised with the chain's lock.
    void Clear();

private:
    const CAudioFormat m_format;
    THREAD_MISC::CLock m_lock;
    std::vector<std::shared_ptr<CAudioFilter>> m_filters;
};
