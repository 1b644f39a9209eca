/*
 * Tries the stream classes in turn on the same file and returns the first that reports itself
 * valid, destroying a failed one before the next is built.
 */
#include "audio/OpenSoundFile.h"

#include "audio/CMP3Streamer.h"
#include "audio/CRIFFWavStreamer.h"
#include "audio/CompressedWavStreamer.h"

std::shared_ptr<IAudioFileStream> OpenSoundFile(const std::wstring& fileName, const CAudioFormat& requested,
                                                std::string* refusal) {
    auto wav = std::make_shared<CRIFFWavStreamer>(fileName, requested);
    if (wav->IsValid()) {
        return wav;
    }
    wav.reset();
    auto compressed = std::make_shared<CompressedWavStreamer>(fileName, requested);
    if (compressed->IsValid()) {
        return compressed;
    }
    // A refusal means the file was recognised as compressed WAVE but cannot be decoded, so it is
    // not tried as MPEG audio.
    if (!compressed->GetRefusal().empty()) {
        if (refusal) {
            *refusal = compressed->GetRefusal();
        }
        return nullptr;
    }
    compressed.reset();
    auto mp3 = std::make_shared<CMP3Streamer>(fileName, requested);
    if (mp3->IsValid()) {
        return mp3;
    }
    return nullptr;
}
