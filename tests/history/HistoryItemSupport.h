#pragma once

#include <gtest/gtest.h>
#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "contacts/CBuddy.h"
#include "foundation/CLock.h"
#include "foundation/SharedBytes.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "history/CHistoryItem.h"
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

private:
    BUDDY_::ModelLock m_modelLock = std::make_shared<THREAD_MISC::CLock>();
};

}  // namespace history_test
