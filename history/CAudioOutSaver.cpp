/*
 * Records a captured voice stream into a history item on its way to the next filter. Both entry
 * points store their copy before forwarding, and without an item they only forward.
 */
#include "history/CAudioOutSaver.h"

#include "history/CAudioOutHistoryItem.h"

namespace {

SharedBytes CopyOf(const std::shared_ptr<std::uint8_t[]>& data, std::uint32_t size) {
    return data ? std::make_shared<std::vector<std::uint8_t>>(data.get(), data.get() + size)
                : std::make_shared<std::vector<std::uint8_t>>();
}

}  // namespace

CAudioOutSaver::CAudioOutSaver(std::shared_ptr<CAudioOutHistoryItem> item) : m_item(std::move(item)) {}

void CAudioOutSaver::ProcessBuffer(AudioBufferDesc buffer) {
    if (m_item) {
        // Without data the size counts as 0, so the recorded size matches the bytes copied.
        const std::uint32_t size = buffer.data ? buffer.size : 0;
        m_item->AddPacket(CopyOf(buffer.data, size), size, buffer.duration);
    }
    PushBuffer(buffer);
}

void CAudioOutSaver::SetHeader(const AudioHeaderDesc& header) {
    if (m_item) {
        const std::uint32_t length = header.data ? header.length : 0;
        m_item->AddPacket(CopyOf(header.data, length), length, 0);
    }
    CAudioFilterDefaultImpl::SetHeader(header);
}
