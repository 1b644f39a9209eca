#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "audio/IAudioFileStream.h"
#include "audio/ResamplerCore.h"
#include "platform/audio/IWaveConversion.h"
#include "platform/audio/WaveFormatRecord.h"

// A sound-file stream that decodes and converts its source's raw bytes block by block into the requested PCM
// format: through a conversion stream of the platform's converters, and through a resampler for the channel and
// rate change that no converter makes in one step. Derived readers recognise the source and supply raw bytes.
class CAcmStreamer : public IAudioFileStream {
public:
    ~CAcmStreamer() override;

    AudioFileChunk ReadSeconds(double seconds) override;
    AudioFileChunk ReadBytes(std::uint32_t count) override;
    AudioFileChunk ReadFrames(std::uint32_t frames) override;
    CAudioFormat GetFormat() const override { return m_output; }
    std::string GetError() const override;

    // Reads at most `maximum` undecoded bytes of the source.
    virtual plat::DWORD ReadRaw(plat::BYTE* buffer, plat::DWORD maximum) = 0;

    // The memory that converted blocks not yet read occupy.
    std::uint64_t MemoryHeld() const;

protected:
    // A `requested` format that is empty, or other than 8 or 16 bits in 1 or 2 channels, gives the source's own
    // format, in 16 bits unless the source is PCM.
    CAcmStreamer(std::wstring fileName, const CAudioFormat& requested);

    // Run by the derived constructor once it has recognised the source; leaves the stream invalid when no
    // conversion fits.
    void SetUpConversion(const plat::WaveFormatRecord& source);

private:
    // Converted bytes not yet handed out.
    struct PendingBlock {
        std::vector<plat::BYTE> bytes;
        plat::DWORD offset = 0;
        plat::DWORD used = 0;
    };

    plat::WAVEFORMATEX ChooseConversionFormat(const plat::WaveFormatRecord& source,
                                              const plat::WAVEFORMATEX& target) const;
    bool FindBlockSizes();
    bool ConvertNextBlock();
    AudioHeaderDesc ReadResampled(std::uint32_t count);
    // Appends a pending block of a copy of `length` bytes; false, keeping nothing, for none.
    bool Keep(const plat::BYTE* bytes, plat::DWORD length);
    std::uint64_t HeldBytes() const;
    AudioHeaderDesc Gather(std::uint32_t count, std::uint32_t frameBytes);
    AudioFileChunk MakeChunk(const AudioHeaderDesc& bytes) const;

    CAudioFormat m_requested;
    CAudioFormat m_output;
    plat::WAVEFORMATEX m_converted;  // what the conversion stream produces
    std::unique_ptr<plat::IWaveConversion> m_conversion;
    plat::DWORD m_sourceBlockSize = 0;
    plat::DWORD m_destinationBlockSize = 0;
    std::unique_ptr<ResamplerCore> m_resampler;
    std::deque<PendingBlock> m_pending;
    std::vector<plat::BYTE> m_sourceBlock;
    std::vector<plat::BYTE> m_destinationBlock;  // what the converter writes into, before it is kept
    std::vector<plat::BYTE> m_resampledSurplus;  // resampled bytes that passed a read's count, in whole frames
};
