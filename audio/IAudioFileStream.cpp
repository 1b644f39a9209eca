/*
 * Sizes a read by the time passed since the last one.
 */
#include "audio/IAudioFileStream.h"

#include <utility>

#include "foundation/Clocks.h"

IAudioFileStream::IAudioFileStream(std::wstring fileName)
    : m_lastRead(GetTickCount64Ms()), m_fileName(std::move(fileName)) {}

AudioFileChunk IAudioFileStream::ReadElapsed() {
    const double seconds = static_cast<double>(GetTickCount64Ms() - m_lastRead) / 1000 * 1.005;
    AudioFileChunk chunk = ReadSeconds(seconds);
    // Taken after the read, so the time spent reading is not counted next time.
    m_lastRead = GetTickCount64Ms();
    return chunk;
}
