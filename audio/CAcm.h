#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "foundation/CLock.h"
#include "platform/audio/IWaveConversion.h"
#include "platform/audio/WaveFormatRecord.h"

// A byte-stream PCM format converter with its own output buffer: opened for an output format, it takes blocks in
// any format the PCM converter reads and queues them converted to the output format for the owner to read.
// A collecting object (the one owners create) appends blocks in its output format as they are and hands other
// blocks to its stage, a second object in converting mode that runs the PCM converter and is kept until the input
// format changes. The owner writes and reads from one thread; the count queries may come from any.
class CAcm {
public:
    enum class Mode { Collecting, Converting };

    explicit CAcm(Mode mode = Mode::Collecting);
    virtual ~CAcm();
    CAcm(const CAcm&) = delete;
    CAcm& operator=(const CAcm&) = delete;

    // Collecting mode, while closed, for a PCM format (tag 1) without extra bytes.
    bool OpenOutput(const plat::WAVEFORMATEX& format);
    // The bytes accepted: appended, staged or converted; 0 when closed or when the format cannot be converted.
    plat::DWORD Write(const plat::WaveFormatRecord& format, const plat::BYTE* data, plat::DWORD length);
    // Without a buffer or with a length of 0, the bytes waiting. Otherwise moves up to `length` bytes from the
    // front of the output into `buffer`, and sets `length` and the result to their count.
    plat::DWORD Read(plat::BYTE* buffer, plat::DWORD& length);
    plat::DWORD GetAvailable() const { return m_outputFill; }
    bool IsOpen() const { return m_open; }

    // Flushes the stage into the output and closes; what waits in the output can still be read.
    void Close();
    void CloseIfConverting();
    void CloseIfCollecting();

    // Converting mode (the stage), while closed: a source of tag 1 without extra bytes, 3 or 0xFFFE.
    bool OpenConversion(const plat::WaveFormatRecord& source, const plat::WaveFormatRecord& destination);

private:
    void CloseLocked();
    void CloseStage();
    void MoveStageOutput();
    plat::DWORD AppendOutput(const plat::BYTE* data, plat::DWORD length);
    plat::DWORD Stage(const plat::BYTE* data, plat::DWORD length);
    void ConvertStaged();

    const Mode m_mode;
    THREAD_MISC::CLock m_lock;
    std::atomic<bool> m_open{false};
    plat::WaveFormatRecord m_source;
    plat::WaveFormatRecord m_destination;
    std::unique_ptr<CAcm> m_stage;
    std::unique_ptr<plat::IWaveConversion> m_conversion;
    plat::DWORD m_flags = plat::ACM_STREAMCONVERTF_BLOCKALIGN;
    std::vector<plat::BYTE> m_sourceBlock;
    std::vector<plat::BYTE> m_destinationBlock;
    std::vector<plat::BYTE> m_staging;
    plat::DWORD m_stagingFill = 0;
    std::vector<plat::BYTE> m_output;
    std::atomic<plat::DWORD> m_outputFill{0};
};
