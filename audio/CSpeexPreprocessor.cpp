#include "audio/CSpeexPreprocessor.h"

#include <speex/speex_preprocess.h>

CSpeexPreprocessor::~CSpeexPreprocessor() {
    if (m_state) {
        speex_preprocess_state_destroy(m_state);
    }
}

void CSpeexPreprocessor::ProcessBuffer(AudioBufferDesc buffer) {
    if (buffer.size == 0 || !buffer.data) {
        return;
    }
    const CAudioFormat* format = buffer.format;
    if (format && format->bitsPerSample == 16 && format->channels == 1 && !format->isFloat) {
        const std::uint32_t frames = buffer.size / 2;
        if (!m_state) {
            m_state = speex_preprocess_state_init(static_cast<int>(frames), static_cast<int>(format->sampleRate));
            m_frames = frames;
        }
        // The library reads and writes exactly the frame count it was made for: other lengths are not given to it.
        if (m_state && frames == m_frames) {
            speex_preprocess_run(m_state, reinterpret_cast<spx_int16_t*>(buffer.data.get()));
        }
    }
    PushBuffer(buffer);
}
