#pragma once

#include <json/value.h>

#include <memory>
#include <string>

#include "contacts/CBuddy.h"
#include "foundation/CLock.h"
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
