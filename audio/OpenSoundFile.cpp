#include "audio/OpenSoundFile.h"

#include "audio/CMP3Streamer.h"
#include "audio/CRIFFWavStreamer.h"

std::shared_ptr<IAudioFileStream> OpenSoundFile(const std::wstring& fileName, const CAudioFormat& requested) {
    auto wav = std::make_shared<CRIFFWavStreamer>(fileName, requested);
    if (wav->IsValid()) {
        return wav;
    }
    wav.reset();
    auto mp3 = std::make_shared<CMP3Streamer>(fileName, requested);
    if (mp3->IsValid()) {
        return mp3;
    }
    return nullptr;
}
