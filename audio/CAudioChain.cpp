#include "audio/CAudioChain.h"

CAudioChain::CAudioChain(const CAudioFormat& format) : m_format(format) {}

CAudioChain::~CAudioChain() {
    Clear();
}

void CAudioChain::AddFilter(std::shared_ptr<CAudioFilter> filter) {
    THREAD_MISC::CGuard guard(m_lock);
    m_filters.push_back(std::move(filter));
}

std::vector<std::shared_ptr<CAudioFilter>> CAudioChain::GetFilters() {
    THREAD_MISC::CGuard guard(m_lock);
    return m_filters;
}

void CAudioChain::Clear() {
    THREAD_MISC::CGuard guard(m_lock);
    // Taken out first, so that a filter whose Detach reaches back into this chain finds it empty.
    const auto filters = std::move(m_filters);
    m_filters.clear();
    for (const auto& filter : filters) {
        filter->Detach();
    }
}
