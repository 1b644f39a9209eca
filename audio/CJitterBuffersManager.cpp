/*
 * Hands each incoming stream a jitter buffer and closes it when the stream ends. One buffer is
 * kept per sender, so the delays of one message set the margin for the next. Each GetBuffer needs
 * its ReleaseBuffer, since a buffer stays busy until its statistics are reported.
 */
#include "audio/CJitterBuffersManager.h"

#include "client/CClient.h"
#include "foundation/CUserSettingsValues.h"
#include "foundation/CUserSettingsWin32.h"

namespace {

std::wstring SenderText(const CJitterBuffersManager::SenderKey& sender) {
    const auto& [contact, author] = sender;
    if (!contact.empty() && !author.empty()) {
        return contact + L" \\ " + author;
    }
    return contact.empty() ? author : contact;
}

// The margin and threshold settings, or their defaults without a controller's settings store.
std::pair<std::uint32_t, std::uint32_t> MarginAndThreshold(CClient* controller) {
    const std::shared_ptr<CUserSettingsWin32> settings = controller != nullptr ? controller->GetSettings() : nullptr;
    if (settings) {
        return {settings->GetBufferMargin(), settings->GetBufferThreshold()};
    }
    const CUserSettingsValues defaults;
    return {defaults.bufferMargin.value, defaults.bufferThreshold.value};
}

}  // namespace

CJitterBuffersManager::CJitterBuffersManager(CClient* controller) : m_controller(controller) {}

std::shared_ptr<CJitterBuffer> CJitterBuffersManager::GetBuffer(const SenderKey& sender, std::uint32_t packetMs) {
    // The settings are read before the lock is taken, which keeps calls into the controller out of
    // the locked part.
    const int margin = static_cast<int>(MarginAndThreshold(m_controller).first);
    THREAD_MISC::CGuard guard(m_lock);
    // For a new sender this inserts a null pointer, which the next test fills.
    auto& stored = m_buffers[sender];
    std::shared_ptr<CJitterBuffer> buffer;
    if (!stored) {
        stored = std::make_shared<CJitterBuffer>(margin);
        buffer = stored;
    } else if (!stored->IsBusy()) {
        buffer = stored;
    } else {
        // The sender's kept buffer is still playing another stream, so this one gets a separate
        // buffer with the configured margin; it is not stored, and its history goes with its last
        // owner.
        buffer = std::make_shared<CJitterBuffer>(margin);
    }
    // Reset marks the buffer busy while the lock is held, so no other caller can be given the same
    // one.
    buffer->Reset(packetMs);
    return buffer;
}

void CJitterBuffersManager::ReleaseBuffer(CLogger* log, const SenderKey& sender,
                                          const std::shared_ptr<CJitterBuffer>& buffer) {
    if (!buffer) {
        return;
    }
    const int threshold = static_cast<int>(MarginAndThreshold(m_controller).second);
    THREAD_MISC::CGuard guard(m_lock);
    buffer->ReportStatistics(log, SenderText(sender), threshold);
}
