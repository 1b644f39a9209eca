#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "history/AudioPayload.h"
#include "history/CHistoryItem.h"

namespace THREAD_MISC {
class CLock;
}

// The common base of the received and the sent voice item: the packets recorded while the message runs, which
// become the stored payload once, and the item's range in the legacy payload file. The packet list (and the
// kinds' recipient data) is guarded by the item lock, which the store owns and shares among its voice items.
class CAudioHistoryItem : public CHistoryItem {
public:
    bool OverlapsDataRange(DataRange range) const override;
    bool HasAudio() const override;
    // Moves the recorded packets out as the payload and notes its size; an item in progress or without packets
    // gives an empty payload. A second call gives nothing.
    AudioPayload GetAudioPayload() override;
    void ClearDataRange() override;
    DataRange GetDataRange() const override;
    // The date (with `withDate`) and, with `withBody` and a length, the voice length as "(m:ss.mmm)".
    std::wstring GetDisplayText(const CucooClock& clock, bool withDate, bool withBody) const override;
    bool IsAudio() const override;
    const std::string& GetCodec() const override;

    // Called by the recorder of a sent message for every encoded packet, on the capture thread.
    void AddPacket(SharedBytes bytes, std::uint32_t length, std::uint32_t durationMs);
    // A received message that starts over.
    void ResetAudio();
    std::uint32_t GetDuration() const { return m_duration; }
    std::uint32_t GetDataSize() const { return m_dataSize; }

protected:
    explicit CAudioHistoryItem(THREAD_MISC::CLock* itemLock);

    THREAD_MISC::CLock& ItemLock() const { return *m_itemLock; }
    void SetCodec(std::string codec) { m_codec = std::move(codec); }
    // Replaces the packet list under the item lock with `packets`, whose durations sum up to `durationMs`.
    void ReplacePackets(std::vector<AudioPacketRecord> packets, std::uint32_t durationMs);

    // The common members, then "codec", "data", "size" and "dur".
    void WriteAudioJson(foundation::JsonObjectWriter& object, CHistoryDataStorage* payloadFile);
    // The common members and the voice members; false when the common ones fail or the item has neither a payload
    // size nor a length.
    bool ReadAudioJson(const Json::Value& object);
    // The codec and the length, beside the kinds' own columns.
    void BindAudioColumns(Kompex::SQLiteStatement& statement) const;
    void LoadAudioColumns(const Kompex::SQLiteStatement& row);
    bool HasNoAudioData() const;

private:
    THREAD_MISC::CLock* m_itemLock;
    std::vector<AudioPacketRecord> m_packets;
    std::string m_codec;
    std::uint32_t m_dataOffset = 0;
    std::uint32_t m_dataSize = 0;
    // Grows on the capture thread while the user interface shows it.
    std::atomic<std::uint32_t> m_duration = 0;
    bool m_noPackets = true;
};

// The voice item behind `item`; empty for other kinds and for no item.
std::shared_ptr<CAudioHistoryItem> ToAudioHistoryItem(const std::shared_ptr<CHistoryItem>& item);
