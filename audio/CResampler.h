#pragma once

#include <cstdint>

#include "audio/AudioHeaderDesc.h"
#include "audio/CAudioFormat.h"
#include "audio/ResamplerCore.h"

class CClient;

// Converts PCM between two formats that may differ in rate, channels and sample type: the microphone's device
// format to the capture format, captured PCM to an encoder's rate. A block whose converted length the rates do not
// explain is logged through the controller. Every operation takes the lock; the owner calls from its own thread
// (the capture thread, the encoder on it).
class CResampler {
public:
    // A null log owner logs nothing; otherwise it outlives the resampler.
    explicit CResampler(CClient* logOwner);

    // Ready for blocks of `input`, converted into integer PCM of `output`; replaces an earlier set-up.
    void Init(const plat::WaveFormatRecord& input, const CAudioFormat& output) { m_core.Init(input, output); }
    // The block in the output format; empty when nothing came out (before Init, after Stop, for no input).
    AudioHeaderDesc Process(const plat::BYTE* data, std::uint32_t bytes) { return m_core.Process(data, bytes); }
    // Frees both converters and sets the rates back to 1:1 until the next Init.
    void Stop() { m_core.Stop(); }
    // Between Init and Stop.
    bool IsReady() { return m_core.IsReady(); }
    // The input bytes that give `outputBytes`.
    std::uint32_t InputBytesFor(std::uint32_t outputBytes) { return m_core.InputBytesFor(outputBytes); }

private:
    ResamplerCore m_core;
};
