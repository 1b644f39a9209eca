#pragma once

#include <cstdint>

#include "audio/CAudioFilterDefaultImpl.h"

struct SpeexPreprocessState_;

// Noise suppression at the front of the capture chain: speexdsp's preprocessor with its default settings over
// 16-bit mono buffers. The state is made for the frame count of the first such buffer; buffers of another length,
// and those of other formats, pass unprocessed. Empty buffers are dropped. Runs on the capture thread.
class CSpeexPreprocessor : public CAudioFilterDefaultImpl {
public:
    CSpeexPreprocessor() = default;
    ~CSpeexPreprocessor() override;
    CSpeexPreprocessor(const CSpeexPreprocessor&) = delete;
    CSpeexPreprocessor& operator=(const CSpeexPreprocessor&) = delete;

    void ProcessBuffer(AudioBufferDesc buffer) override;

private:
    SpeexPreprocessState_* m_state = nullptr;
    std::uint32_t m_frames = 0;
};
