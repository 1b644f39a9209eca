/*
 * Stops the decoder before telling the end notifier, so that the notifier meets a stopped decoder;
 * a null pointer of either kind is skipped.
 */
#include "messaging/CMessageInEndCb.h"

namespace MESSAGING {

CMessageInEndCb::CMessageInEndCb(std::shared_ptr<CAudioFilter> decoder,
                                 std::shared_ptr<ISoundBufferPlayCallback> endNotify)
    : m_decoder(std::move(decoder)), m_endNotify(std::move(endNotify)) {}

void CMessageInEndCb::OnPlayed() {
    if (m_decoder) {
        m_decoder->Stop();
    }
    if (m_endNotify) {
        m_endNotify->OnPlayed();
    }
}

}  // namespace MESSAGING
