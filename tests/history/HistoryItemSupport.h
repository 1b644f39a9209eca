#pragma once

#include <gtest/gtest.h>
#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "contacts/CAdHoc.h"
#include "contacts/CBuddy.h"
#include "contacts/CChannel.h"
#include "contacts/CCrosslinkMsgDetails.h"
#include "foundation/CLock.h"
#include "foundation/CucooClock.h"
#include "foundation/SharedBytes.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "foundation/vocabulary/TextConvert.h"
#include "history/CAudioInHistoryItem.h"
#include "history/CHistoryItem.h"
#include "history/CHistoryItemStorage.h"
#include "history/IncomingVoiceMessage.h"
#include "history/SharedItemLock.h"
#include "platform/system/Json.h"

namespace history_test {

inline Json::Value ParseJson(const std::string& text) {
    Json::Value value;
    plat::ParseJson(text, value, nullptr, plat::JsonSyntax::kStrict);
    return value;
}

// The item's JSON form as the legacy store writes it.
inline std::string ItemJson(CHistoryItem& item) {
    foundation::JsonObjectWriter object;
    item.ToJson(object, nullptr);
    return object.Text();
}

inline AudioPacketRecord Packet(std::uint8_t fill, std::uint32_t length, std::uint32_t durationMs) {
    return AudioPacketRecord{MakeSharedBytes(std::vector<std::uint8_t>(length, fill)), length, durationMs};
}

// A voice message received from `sender` at `time` and written to `storage`, with a short payload unless said
// otherwise (without one none is stored, and its replay fails).
inline std::shared_ptr<CHistoryItem> StoreIncomingVoice(CHistoryItemStorage& storage,
                                                        const std::shared_ptr<BUDDY_::CItem>& sender,
                                                        plat::FILETIME time, bool withPayload, bool read) {
    IncomingVoiceDetails details{};
    details.time = time;
    details.codecName = "opus";
    details.sender = sender;
    auto item = std::make_shared<CAudioInHistoryItem>(&history::SharedItemLock(), details);
    if (withPayload) {
        IncomingVoicePackets packets{Packet(0x11, 8, 0), {}};
        for (int i = 0; i < 5; ++i) {
            packets.packets.push_back(Packet(0x22, 20, 20));
        }
        item->TakeFinalPackets(packets);
    }
    item->SetRead(read);
    storage.AddItem(item);
    EXPECT_TRUE(storage.UpdateItem(item, nullptr));
    return item;
}

// One record of a voice payload: its head's fields and its first byte.
struct Record {
    std::uint32_t length;
    std::uint32_t durationMs;
    std::uint8_t fill;
};

// Splits a payload back into its records; fails the test on a record that runs past the end.
inline std::vector<Record> Records(const AudioPayload& payload) {
    std::vector<Record> records;
    const std::vector<std::uint8_t>& bytes = *payload.bytes;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::uint32_t head = bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24;
        const std::uint32_t length = head & 0xFFFF;
        EXPECT_LE(at + 4 + length, bytes.size());
        records.push_back({length, head >> 16, length > 0 ? bytes[at + 4] : std::uint8_t{0}});
        at += 4 + length;
    }
    return records;
}

// What every kind tells through the item's common operations, one line each, for comparing an item read back with
// the one written.
inline std::wstring Describe(const CHistoryItem& item) {
    const CucooClock clock;
    std::wstring text;
    const auto line = [&text](const wchar_t* name, const std::wstring& value) {
        text += name;
        text += L": ";
        text += value;
        text += L'\n';
    };
    line(L"id", Utf8ToWide(item.GetHistoryId()));
    line(L"time", std::to_wstring(item.GetTime().value));
    line(L"status", std::to_wstring(item.GetDeliveryStatus()));
    line(L"read", std::to_wstring(item.IsRead()));
    line(L"incoming", std::to_wstring(item.IsIncoming()));
    line(L"eid", Utf8ToWide(item.GetExternalId()));
    line(L"uid", Utf8ToWide(item.GetUniqueServerId()));
    line(L"emergency", Utf8ToWide(item.GetEmergencyId()));
    line(L"contact", item.GetContactName());
    line(L"contact display", item.GetContactDisplayName());
    line(L"contact id", Utf8ToWide(item.GetContactId()));
    line(L"author", item.GetAuthorName());
    line(L"author display", item.GetAuthorDisplayName());
    line(L"channel", std::to_wstring(item.IsChannel()));
    line(L"title", item.GetTitle({}));
    line(L"text", item.GetDisplayText(clock, false, true));
    line(L"crosslink", item.GetCrosslinkDetails() ? item.GetCrosslinkDetails()->GetCompanyName() : L"-");
    return text;
}

// Contacts with a display name, sharing one model lock.
class Contacts {
public:
    std::shared_ptr<BUDDY_::CBuddy> Make(const std::wstring& name, const std::wstring& fullName = L"") {
        auto contact = std::make_shared<BUDDY_::CBuddy>(name, m_modelLock);
        if (!fullName.empty()) {
            contact->SetFullName(fullName);
        }
        return contact;
    }

    std::shared_ptr<BUDDY_::CChannel> MakeChannel(const std::wstring& name) {
        return std::make_shared<BUDDY_::CChannel>(name, 0, m_modelLock);
    }
    std::shared_ptr<BUDDY_::CAdHoc> MakeConversation(const std::wstring& id, const std::wstring& name) {
        auto conversation = std::make_shared<BUDDY_::CAdHoc>(id, m_modelLock);
        conversation->SetDefaultName(name);
        return conversation;
    }

private:
    BUDDY_::ModelLock m_modelLock = std::make_shared<THREAD_MISC::CLock>();
};

}  // namespace history_test
