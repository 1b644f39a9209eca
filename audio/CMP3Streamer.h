#pragma once

#include <optional>

#include "audio/CAcmStreamer.h"
#include "audio/MpegFrameHeader.h"
#include "platform/system/InputFileStream.h"

// An MPEG audio file (MP3), recognised by four consistent frames after an optional ID3v2 tag and read as whole
// frames for the decoder.
class CMP3Streamer : public CAcmStreamer {
public:
    CMP3Streamer(std::wstring fileName, const CAudioFormat& requested);

    plat::DWORD ReadRaw(plat::BYTE* buffer, plat::DWORD maximum) override;
    bool IsEnd() const override { return m_file.eof(); }

private:
    std::optional<plat::WaveFormatRecord> Recognise();
    bool SkipTag();
    bool CheckFrames(const MpegFrameHeader& first);
    bool Sync();
    std::optional<MpegFrameHeader> PeekHeader();
    std::optional<MpegFrameHeader> NextHeader();

    plat::InputFileStream m_file;
};
