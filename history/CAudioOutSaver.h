#pragma once

#include <memory>

#include "audio/CAudioFilterDefaultImpl.h"

class CAudioOutHistoryItem;

// The capture chain's recorder of a sent voice message: a copy of the stream header (the item's first record) and
// of every encoded packet goes to the outgoing voice item, and the stream passes on unchanged. On the capture
// thread.
class CAudioOutSaver : public CAudioFilterDefaultImpl {
public:
    explicit CAudioOutSaver(std::shared_ptr<CAudioOutHistoryItem> item);

    void ProcessBuffer(AudioBufferDesc buffer) override;
    void SetHeader(const AudioHeaderDesc& header) override;

private:
    const std::shared_ptr<CAudioOutHistoryItem> m_item;
};
