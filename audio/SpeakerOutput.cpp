/*
 * Feeds queued buffers to a waveOut device in pieces of about one second and finds out which of
 * them have been played. Open settles the format and leaves the headers marked done; each
 * WriteToDevice pass then refills the done headers through WritePiece and FillPiece. A finished
 * buffer's callback is stored under the running total of frames written, and CheckPlayed hands it
 * out once the device position reaches that total. Total and position must start from 0 together,
 * which is why Close and Reset clear the total along with the device.
 */
#include "audio/SpeakerOutput.h"

#include <algorithm>
#include <cstring>

#include "foundation/CLogger.h"
#include "platform/audio/WaveFormatRecord.h"
#include "platform/audio/WaveOut.h"
#include "platform/kernel/MulDiv.h"
#include "platform/kernel/Sync.h"

namespace {

constexpr std::uint32_t kMinPieceSize = 128;

// The compact disc format every device takes.
const plat::WAVEFORMATEX kCdFormat = plat::MakePcmFormat(16, 2, 44100);

plat::WAVEFORMATEX DeviceFormat(const CAudioFormat& format) {
    plat::WAVEFORMATEX device;
    device.wFormatTag = plat::WAVE_FORMAT_PCM;
    device.nChannels = static_cast<plat::WORD>(format.channels);
    device.wBitsPerSample = static_cast<plat::WORD>(format.bitsPerSample);
    device.nSamplesPerSec = format.sampleRate;
    device.nBlockAlign = static_cast<plat::WORD>(device.nChannels * device.wBitsPerSample / 8);
    device.nAvgBytesPerSec = device.nBlockAlign * device.nSamplesPerSec;
    return device;
}

// A multiple of 0 leaves the value as it is instead of dividing by zero. 133 in multiples of 6
// gives 132.
std::uint32_t RoundDown(std::uint32_t value, std::uint32_t multiple) {
    return multiple == 0 ? value : value - value % multiple;
}

// One second of audio, at least 128 bytes, in whole frames.
std::uint32_t GetPieceSize(const plat::WAVEFORMATEX& format) {
    const std::uint32_t size = std::max(format.nAvgBytesPerSec, kMinPieceSize);
    // Adding one frame less a byte before rounding down rounds up, so the minimum still holds: 128
    // bytes in 6-byte frames become 133, then 132.
    return RoundDown(size + std::max<std::uint32_t>(format.nBlockAlign, 1) - 1, format.nBlockAlign);
}

// The Win32 MulDiv reports a zero divisor or an overflow as -1; raising negatives to 0 keeps
// callers, which use the result as an unsigned length or position, from seeing a huge number.
std::int32_t MulDiv32(std::uint32_t number, std::uint32_t numerator, std::uint32_t denominator) {
    return std::max(plat::MulDiv(static_cast<std::int32_t>(number), static_cast<std::int32_t>(numerator),
                                 static_cast<std::int32_t>(denominator)),
                    0);
}

}  // namespace

SpeakerOutput::SpeakerOutput(unsigned headers, CLogger* log, const void* owner, plat::HANDLE dataEvent)
    : m_headerCount(headers),
      m_log(log),
      m_owner(owner),
      m_dataEvent(dataEvent),
      m_headers(new plat::WAVEHDR[headers]) {
    m_format.wFormatTag = plat::WAVE_FORMAT_PCM;
}

// Callbacks still pending are released without being called, as nobody is left to receive the
// list.
SpeakerOutput::~SpeakerOutput() {
    PlayedCallbacks ignored;
    Close(ignored);
}

// A device already held is not closed here, so Close has to come first; it also leaves the frame
// total at 0, which this method relies on and does not set.
bool SpeakerOutput::Open(int deviceId, const CAudioFormat& format, bool forceCd, PlayedCallbacks& played) {
    m_format = DeviceFormat(format);
    m_queuedHeaders = 0;
    m_pieceSize = GetPieceSize(m_format);
    // Forcing the compact disc format pretends that the device refused the requested one, so both
    // cases share the fallback below.
    plat::MMRESULT result = forceCd ? plat::WAVERR_BADFORMAT : OpenWave(deviceId);
    if (result == plat::WAVERR_BADFORMAT) {
        Log(m_log, forceCd ? kLogInfo : kLogError, L"Failed waveOutOpen, result 0x%08X, trying 44100 kHz 16 bit stereo",
            plat::WAVERR_BADFORMAT);
        if (!UseCdFormat()) {
            Close(played);
            return false;
        }
        result = OpenWave(deviceId);
    }
    if (result != plat::MMSYSERR_NOERROR) {
        Log(m_log, kLogError, L"Failed waveOutOpen, result 0x%08X", result);
    }
    if (result != plat::MMSYSERR_NOERROR || !PrepareHeaders()) {
        Close(played);
        return false;
    }
    plat::waveOutRestart(m_waveOut);
    // No header has been written yet, so none can come back to set the event; setting it by hand
    // lets its waiter start the first pass.
    plat::SetEvent(m_dataEvent);
    m_queuedHeaders = 0;
    return true;
}

plat::MMRESULT SpeakerOutput::OpenWave(int deviceId) {
    // A device id of -1 becomes the largest UINT, which is WAVE_MAPPER, the system's default
    // device. With CALLBACK_EVENT the callback argument is the event handle.
    return plat::waveOutOpen(&m_waveOut, static_cast<plat::UINT>(deviceId), &m_format,
                             reinterpret_cast<plat::DWORD_PTR>(m_dataEvent), 0, plat::CALLBACK_EVENT);
}

// The fallback for a device that refuses the format: the compact disc format, which the converter makes.
bool SpeakerOutput::UseCdFormat() {
    m_format = kCdFormat;
    m_pieceSize = GetPieceSize(m_format);
    return m_acm.OpenOutput(m_format);
}

bool SpeakerOutput::PrepareHeaders() {
    // The block gets its full size before any header points into it, because a later resize could
    // move the bytes away from the device. With pieces of 176400 bytes, header 2 starts at byte
    // 352800.
    m_block.assign(static_cast<std::size_t>(m_headerCount) * m_pieceSize, 0);
    for (unsigned i = 0; i < m_headerCount; ++i) {
        plat::WAVEHDR& header = m_headers[i];
        header.lpData = m_block.data() + static_cast<std::size_t>(i) * m_pieceSize;
        header.dwBufferLength = m_pieceSize;
        header.dwFlags = 0;
        header.dwUser = 0;
        const plat::MMRESULT result = plat::waveOutPrepareHeader(m_waveOut, &header, sizeof header);
        if (result != plat::MMSYSERR_NOERROR) {
            Log(m_log, kLogError, L"AUDIO(%X) dev %X : Can't prepare hdr %d", reinterpret_cast<std::uintptr_t>(m_owner),
                reinterpret_cast<std::uintptr_t>(m_waveOut), result);
            return false;
        }
        // WriteToDevice takes done headers as free, so a header that was never played has to be
        // marked by hand. The flag is added to the others because preparing sets its own.
        header.dwFlags |= plat::WHDR_DONE;
    }
    return true;
}

void SpeakerOutput::Close(PlayedCallbacks& played) {
    m_acm.CloseIfCollecting();
    if (m_waveOut != nullptr) {
        // waveOutClose refuses while buffers are still queued, so the reset has to return them
        // first.
        plat::waveOutReset(m_waveOut);
        plat::waveOutClose(m_waveOut);
        m_waveOut = nullptr;
    }
    // No position exceeds this limit, so every pending callback becomes due.
    TakePending(played, UINT64_MAX);
    m_framesWritten = 0;
    m_queuedHeaders = 0;
}

void SpeakerOutput::Reset(PlayedCallbacks& played) {
    if (m_waveOut != nullptr) {
        plat::waveOutReset(m_waveOut);
        plat::waveOutRestart(m_waveOut);
    }
    // waveOutReset sets the device position back to 0; a total left standing would hold back the
    // callbacks of later buffers.
    m_framesWritten = 0;
    TakePending(played, UINT64_MAX);
}

bool SpeakerOutput::Matches(const CAudioFormat& format) const {
    return format.channels == m_format.nChannels && format.sampleRate == m_format.nSamplesPerSec &&
           format.bitsPerSample == m_format.wBitsPerSample;
}

// Without a device no header is queued: a decoder that feeds only while few are (a replay without a jitter buffer)
// must not take the device that its first buffer opens for a full one.
bool SpeakerOutput::WriteToDevice(SpeakerQueue& queue, bool silent) {
    // Counts every header as queued, then takes off each one found done; WritePiece adds it back
    // when its write succeeds. With 4 headers, 2 of them done and one piece to write, the count
    // ends at 3.
    m_queuedHeaders = m_waveOut != nullptr ? m_headerCount : 0;
    bool written = false;
    bool failed = false;
    for (unsigned i = 0; i < m_headerCount && m_waveOut != nullptr; ++i) {
        plat::WAVEHDR& header = m_headers[i];
        if ((header.dwFlags & plat::WHDR_DONE) == 0) {
            continue;
        }
        --m_queuedHeaders;
        // A buffer in another format waits until the device has played everything and is opened again for it; the
        // headers coming back wake the next pass.
        if (!queue.HasCurrent() || (!m_acm.IsOpen() && !Matches(queue.Current().format))) {
            continue;
        }
        (WritePiece(header, queue, silent) ? written : failed) = true;
    }
    if (written) {
        m_failingPasses = 0;
        return true;
    }
    if (failed) {
        ++m_failingPasses;
        return false;
    }
    // Having nothing to write is no failure, and it leaves the count of failing passes as it was.
    return true;
}

// Writes the next piece of the current buffer into a free header; once the buffer is consumed its callback waits
// for the position to pass the frames written, and the next buffer becomes the current one.
bool SpeakerOutput::WritePiece(plat::WAVEHDR& header, SpeakerQueue& queue, bool silent) {
    const CAudioFormat& format = queue.Current().format;
    // The source bytes that last as long as one device piece, limited to what is left and cut to
    // whole source frames. For 16-bit mono at 16000 Hz on a compact disc device, 176400 x 32000 /
    // 176400 gives 32000 bytes.
    const std::uint32_t chunk =
        RoundDown(std::min<std::uint32_t>(MulDiv32(m_pieceSize, format.GetBytesPerSecond(), m_format.nAvgBytesPerSec),
                                          queue.Unconsumed()),
                  format.GetBytesPerFrame());
    const std::uint32_t length = FillPiece(header, queue, chunk, silent);
    queue.Consume(chunk);
    // A remainder shorter than a frame gives a chunk of 0 and would never be used up, so a length
    // of 0 ends the buffer too.
    const bool consumed = length == 0 || queue.Unconsumed() == 0;
    header.dwBufferLength = length;
    // The header counts as busy from here until the device sets the flag again after playing it.
    header.dwFlags &= ~plat::WHDR_DONE;
    header.dwUser = 0;
    const plat::MMRESULT result = plat::waveOutWrite(m_waveOut, &header, sizeof header);
    if (result == plat::MMSYSERR_NOERROR) {
        ++m_queuedHeaders;
        // Only what the device took counts, silence included: the position reaches it.
        m_framesWritten += length / std::max<plat::WORD>(m_format.nBlockAlign, 1);
    } else {
        Log(m_log, kLogError, L"Audio: wOW returned error %d", result);
        // The device did not take the header, so it is marked free again for a later pass.
        header.dwFlags |= plat::WHDR_DONE;
    }
    if (consumed) {
        if (std::shared_ptr<ISoundBufferPlayCallback> callback = queue.DropCurrent()) {
            // The key is the total after this buffer's last piece: buffers of 16000 and 8000
            // frames wait under 16000 and 24000. Several may share a key, for instance when a
            // buffer adds no frames, hence the multimap.
            m_pending.emplace(m_framesWritten, std::move(callback));
        }
        queue.TakeNext();
    }
    return result == plat::MMSYSERR_NOERROR;
}

// The bytes of the piece in the header: zeros when silent, else the chunk converted or as it is. Returns their count.
std::uint32_t SpeakerOutput::FillPiece(plat::WAVEHDR& header, const SpeakerQueue& queue, std::uint32_t chunk,
                                       bool silent) {
    if (silent) {
        std::fill_n(header.lpData, chunk, std::uint8_t{0});
        return chunk;
    }
    if (m_acm.IsOpen()) {
        const CAudioFormat& format = queue.Current().format;
        m_acm.Write(format.ToWaveFormat(), queue.NextBytes(), chunk);
        // The length follows from the two byte rates, not from what the converter returns, and is
        // capped so that the read stays inside this header's part of the block.
        plat::DWORD length =
            std::min<plat::DWORD>(MulDiv32(chunk, m_format.nAvgBytesPerSec, format.GetBytesPerSecond()), m_pieceSize);
        m_acm.Read(header.lpData, length);
        return length;
    }
    // An empty buffer may have null data, which memcpy must not be given even for 0 bytes.
    if (chunk != 0) {
        std::memcpy(header.lpData, queue.NextBytes(), chunk);
    }
    return chunk;
}

void SpeakerOutput::CheckPlayed(PlayedCallbacks& played) {
    // Callbacks are stored only while a device is open and Close empties the map, so past this
    // check there is a device to ask.
    if (m_pending.empty()) {
        return;
    }
    plat::MMTIME time;
    time.wType = plat::TIME_SAMPLES;
    std::uint64_t position = 0;
    if (plat::waveOutGetPosition(m_waveOut, &time, sizeof time) == plat::MMSYSERR_NOERROR) {
        // The device may answer in another unit than the one requested and says so in wType. At
        // 44100 Hz, 1500 ms become 66150 frames; a failed call or an unknown unit leaves the
        // position at 0.
        switch (time.wType) {
            case plat::TIME_SAMPLES:
                position = time.u.sample;
                break;
            case plat::TIME_MS:
                position = static_cast<std::uint64_t>(MulDiv32(time.u.ms, m_format.nSamplesPerSec, 1000));
                break;
            case plat::TIME_BYTES:
                position = time.u.cb / std::max<plat::WORD>(m_format.nBlockAlign, 1);
                break;
            default:
                break;
        }
    }
    TakePending(played, position);
}

void SpeakerOutput::TakePending(PlayedCallbacks& played, std::uint64_t upTo) {
    // The map is sorted by frame total, so the loop can stop at the first later one: at position
    // 20000, key 16000 is taken and 24000 stays. Equal keys come out in the order they were
    // stored.
    while (!m_pending.empty() && m_pending.begin()->first <= upTo) {
        played.push_back(std::move(m_pending.begin()->second));
        m_pending.erase(m_pending.begin());
    }
}
