#pragma once

#include <memory>
#include <string>

#include "audio/IAudioFileStream.h"

// A stream of the sound file in the requested PCM format (empty: the file's own), chosen by the file's content:
// a RIFF WAVE file (PCM, or compressed as IMA ADPCM, GSM 6.10, µ-law or A-law), else an MPEG audio file; none when
// it is neither or its format cannot be converted. A compressed WAVE file that cannot be decoded leaves the reason
// in `refusal`, when given.
std::shared_ptr<IAudioFileStream> OpenSoundFile(const std::wstring& fileName, const CAudioFormat& requested,
                                                std::string* refusal = nullptr);
