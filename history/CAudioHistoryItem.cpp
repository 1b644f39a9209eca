/*
 * Holds the voice part of a history item. Packets arrive through `AddPacket` or `ReplacePackets`,
 * and `GetAudioPayload` turns them into one payload when the item is no longer in progress. The
 * item lock guards the packet list and m_noPackets, while the duration is atomic so that it can be
 * read without the lock. JSON carries the codec, the data range and the duration; the database
 * columns bound here carry just the codec and the duration.
 */
#include "history/CAudioHistoryItem.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include "foundation/CLock.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "history/EntryColumns.h"
#include "history/sqlite/SQLiteStatement.h"

namespace {

constexpr std::uint32_t kMsPerMinute = 60000;
constexpr std::uint32_t kMsPerSecond = 1000;

std::uint32_t ReadJsonUnsigned(const Json::Value& value) {
    // A missing, negative or non-numeric value, or one beyond 32 bits, counts as 0 instead of
    // making asUInt throw.
    return value.isUInt() ? value.asUInt() : 0;
}

}  // namespace

CAudioHistoryItem::CAudioHistoryItem(THREAD_MISC::CLock* itemLock) : m_itemLock(itemLock) {}

bool CAudioHistoryItem::OverlapsDataRange(DataRange range) const {
    const auto [start, end] = range;
    // Both ranges are compared by their last bytes, so neighbours do not overlap: an item of 50
    // bytes at offset 100 ends at 149 and misses {150, 200}. The range {120, 130} lies wholly
    // inside that item, which only the last two tests find.
    const std::uint32_t last = end - 1;
    const std::uint32_t first = m_dataOffset;
    if (first >= start && first <= last) {
        return true;
    }
    const std::uint32_t itemLast = first + m_dataSize - 1;
    const bool endInside = itemLast >= start && itemLast <= last;
    const bool startWithinItem = start >= first && start <= itemLast;
    const bool lastWithinItem = last >= first && last <= itemLast;
    return endInside || startWithinItem || lastWithinItem;
}

bool CAudioHistoryItem::HasAudio() const {
    return true;
}

AudioPayload CAudioHistoryItem::GetAudioPayload() {
    // Tested before anything is moved, so a running message keeps its packets for a later call.
    if (IsInProgress()) {
        return {};
    }
    std::vector<AudioPacketRecord> packets;
    {
        THREAD_MISC::CGuard guard(ItemLock());
        if (m_noPackets) {
            return {};
        }
        // The swap keeps the locked part short, as the payload is then built from a local list
        // without the lock. With m_noPackets set, the next call returns empty unless packets were
        // added in between.
        packets.swap(m_packets);
        m_noPackets = true;
        m_dataSize = 0;
    }
    AudioPayload payload = history::BuildAudioPayload(packets);
    // This is the size of the built records, heads included, and 0 when every packet was left out.
    m_dataSize = payload.size;
    return payload;
}

void CAudioHistoryItem::ClearDataRange() {
    m_dataOffset = 0;
    m_dataSize = 0;
}

CHistoryItem::DataRange CAudioHistoryItem::GetDataRange() const {
    return {m_dataOffset, m_dataOffset + m_dataSize};
}

std::wstring CAudioHistoryItem::GetDisplayText(const CucooClock&, bool withDate, bool withBody) const {
    std::wstring text;
    if (withDate) {
        text = FormatLocalDateTime();
    }
    // One read of the atomic, so minutes, seconds and milliseconds come from the same value even
    // if it changes meanwhile. For 83456 ms the text is (1:23.456).
    const std::uint32_t duration = m_duration;
    if (duration != 0 && withBody && !IsInProgress()) {
        if (!text.empty()) {
            text += L"  ";
        }
        text += fmt::sprintf(L"(%u:%02u.%03u)", duration / kMsPerMinute, duration / kMsPerSecond % 60,
                             duration % kMsPerSecond);
    }
    return text;
}

bool CAudioHistoryItem::IsAudio() const {
    return true;
}

const std::string& CAudioHistoryItem::GetCodec() const {
    return m_codec;
}

void CAudioHistoryItem::AddPacket(SharedBytes bytes, std::uint32_t length, std::uint32_t durationMs) {
    THREAD_MISC::CGuard guard(ItemLock());
    m_packets.push_back(AudioPacketRecord{std::move(bytes), length, durationMs});
    // Only the duration follows each packet; m_dataSize waits until the payload is built.
    m_duration += durationMs;
    m_noPackets = false;
}

// Clears the range, the packets and the duration but leaves the codec as it is.
void CAudioHistoryItem::ResetAudio() {
    m_dataOffset = 0;
    m_dataSize = 0;
    ResetDeliveryStatus();
    {
        THREAD_MISC::CGuard guard(ItemLock());
        m_packets.clear();
        m_noPackets = true;
    }
    m_duration = 0;
}

void CAudioHistoryItem::ReplacePackets(std::vector<AudioPacketRecord> packets, std::uint32_t durationMs) {
    m_duration = durationMs;
    THREAD_MISC::CGuard guard(ItemLock());
    m_packets = std::move(packets);
    // Asks the member, because the parameter has been moved from by now.
    m_noPackets = m_packets.empty();
}

void CAudioHistoryItem::WriteAudioJson(foundation::JsonObjectWriter& object, CHistoryDataStorage* payloadFile) {
    CHistoryItem::ToJson(object, payloadFile);
    object.AddText("codec", m_codec)
        .AddInteger("data", m_dataOffset)
        .AddInteger("size", m_dataSize)
        .AddInteger("dur", m_duration.load());
}

bool CAudioHistoryItem::ReadAudioJson(const Json::Value& object) {
    if (!CHistoryItem::FromJson(object)) {
        return false;
    }
    if (object["codec"].isString()) {
        m_codec = object["codec"].asString();
    }
    m_dataOffset = ReadJsonUnsigned(object["data"]);
    m_dataSize = ReadJsonUnsigned(object["size"]);
    m_duration = ReadJsonUnsigned(object["dur"]);
    // Either value is enough: a size of 0 with a duration of 1500 is accepted. On false the
    // members have already been overwritten.
    return m_dataSize != 0 || m_duration != 0;
}

void CAudioHistoryItem::BindAudioColumns(Kompex::SQLiteStatement& statement) const {
    using namespace history;
    statement.BindText(ParameterOf(kColCodec), m_codec);
    statement.BindInteger64(ParameterOf(kColDuration), m_duration.load());
}

void CAudioHistoryItem::LoadAudioColumns(const Kompex::SQLiteStatement& row) {
    using namespace history;
    m_codec = row.GetColumnString(kColCodec);
    // The column is bound as 64 bits, so every unsigned 32-bit duration written by
    // `BindAudioColumns` survives this cast.
    m_duration = static_cast<std::uint32_t>(row.GetColumnInt64(kColDuration));
}

bool CAudioHistoryItem::HasNoAudioData() const {
    THREAD_MISC::CGuard guard(ItemLock());
    // Both tests are needed, since packets not yet built into a payload can stand beside a size of
    // 0.
    return m_dataSize == 0 && m_noPackets;
}

std::shared_ptr<CAudioHistoryItem> ToAudioHistoryItem(const std::shared_ptr<CHistoryItem>& item) {
    return std::dynamic_pointer_cast<CAudioHistoryItem>(item);
}
