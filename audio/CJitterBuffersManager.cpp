#include "audio/CJitterBuffersManager.h"

namespace {

std::wstring SenderText(const CJitterBuffersManager::SenderKey& sender) {
    const auto& [contact, author] = sender;
    if (!contact.empty() && !author.empty()) {
        return contact + L" \\ " + author;
    }
    return contact.empty() ? author : contact;
}

}  // namespace

CJitterBuffersManager::CJitterBuffersManager(std::function<int()> bufferMargin, std::function<int()> bufferThreshold)
    : m_bufferMargin(std::move(bufferMargin)), m_bufferThreshold(std::move(bufferThreshold)) {}

std::shared_ptr<CJitterBuffer> CJitterBuffersManager::GetBuffer(const SenderKey& sender, std::uint32_t packetMs) {
    THREAD_MISC::CGuard guard(m_lock);
    auto& stored = m_buffers[sender];
    std::shared_ptr<CJitterBuffer> buffer;
    if (!stored) {
        stored = std::make_shared<CJitterBuffer>(m_bufferMargin());
        buffer = stored;
    } else if (!stored->IsBusy()) {
        buffer = stored;
    } else {
        buffer = std::make_shared<CJitterBuffer>(m_bufferMargin());
    }
    buffer->Reset(packetMs);
    return buffer;
}

void CJitterBuffersManager::ReleaseBuffer(CLogger* log, const SenderKey& sender,
                                          const std::shared_ptr<CJitterBuffer>& buffer) {
    if (!buffer) {
        return;
    }
    THREAD_MISC::CGuard guard(m_lock);
    buffer->ReportStatistics(log, SenderText(sender), m_bufferThreshold());
}
