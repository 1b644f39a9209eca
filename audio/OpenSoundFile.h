#pragma once

#include <memory>
#include <string>

#include "audio/IAudioFileStream.h"

// A stream of the sound file in the requested PCM format (empty: the file's own), chosen by the file's content:
// a RIFF WAVE file, else an MPEG audio file; none when it is neither or its format cannot be converted.
std::shared_ptr<IAudioFileStream> OpenSoundFile(const std::wstring& fileName, const CAudioFormat& requested);
