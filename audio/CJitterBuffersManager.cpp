#include "audio/CJitterBuffersManager.h"

#include "app/CClient.h"
#include "foundation/CUserSettingsWin32.h"

namespace {

std::wstring SenderText(const CJitterBuffersManager::SenderKey& sender) {
    const auto& [contact, author] = sender;
    if (!contact.empty() && !author.empty()) {
        return contact + L" \\ " + author;
    }
    return contact.empty() ? author : contact;
}

}  // namespace

CJitterBuffersManager::CJitterBuffersManager(CClient* controller) : m_controller(controller) {}

std::shared_ptr<CJitterBuffer> CJitterBuffersManager::GetBuffer(const SenderKey& sender, std::uint32_t packetMs) {
    const int margin = static_cast<int>(m_controller->GetSettings()->GetBufferMargin());
    THREAD_MISC::CGuard guard(m_lock);
    auto& stored = m_buffers[sender];
    std::shared_ptr<CJitterBuffer> buffer;
    if (!stored) {
        stored = std::make_shared<CJitterBuffer>(margin);
        buffer = stored;
    } else if (!stored->IsBusy()) {
        buffer = stored;
    } else {
        buffer = std::make_shared<CJitterBuffer>(margin);
    }
    buffer->Reset(packetMs);
    return buffer;
}

void CJitterBuffersManager::ReleaseBuffer(CLogger* log, const SenderKey& sender,
                                          const std::shared_ptr<CJitterBuffer>& buffer) {
    if (!buffer) {
        return;
    }
    const int threshold = static_cast<int>(m_controller->GetSettings()->GetBufferThreshold());
    THREAD_MISC::CGuard guard(m_lock);
    buffer->ReportStatistics(log, SenderText(sender), threshold);
}
