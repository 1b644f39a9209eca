/*
 * Composes the words of a contact row: name with optional markers, status line and bold flag.
 * BuildContactRowTexts works by override: it picks a status by the kind of item, puts the debug
 * prefix before it, and lets a pending call alert replace the result, so the order of these steps
 * is the order of precedence. The markers come from LoadRowMarkers, so a caller can load them once
 * and pass them in for each row. Services of the client are tested for null before use.
 */
#include "ui/kit/rows/ContactRowTexts.h"

#include "app/controller/CCallAlertQueue.h"
#include "client/CClient.h"
#include "contacts/CBuddy.h"
#include "contacts/CChannel.h"
#include "contacts/CGroup.h"
#include "contacts/CMetaContact.h"
#include "foundation/CLanguageMngWin32.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/vocabulary/TextConvert.h"

namespace kit {

namespace {

constexpr const wchar_t* kSoloText = L"Solo mode on";
constexpr const wchar_t* kNewMessagesText = L"Got new messages";

// "c:" and the features, then the language: only while debugging statuses.
std::wstring DebugPrefix(const BUDDY_::CBuddy& buddy) {
    // A buddy with features 1 and 4 and language "en" gives "c:OA,l:en " with a closing blank
    // before the real status.
    std::wstring prefix = L"c:";
    for (const auto& [bit, letter] : {std::pair{1u, L'O'}, std::pair{2u, L'S'}, std::pair{4u, L'A'}}) {
        if (buddy.SupportsFeature(bit)) {
            prefix += letter;
        }
    }
    return prefix + L",l:" + Utf8ToWide(buddy.GetLanguage()) + L" ";
}

}  // namespace

// Each text falls back on its own: a missing language, a missing section or an empty entry yields
// the built-in text. The results are returned in the order of RowMarkers' fields.
RowMarkers LoadRowMarkers(CClient& client) {
    const auto language = client.GetLanguage();
    const auto section = language ? language->GetSection("contacts") : nullptr;
    const auto text = [&section](std::string_view key, const wchar_t* fallback) {
        std::wstring found = section ? section->GetText(key) : std::wstring();
        return found.empty() ? std::wstring(fallback) : found;
    };
    return {text("rol_solo", kSoloText), text("rol_newmsg", kNewMessagesText)};
}

bool IsSoloItem(const std::shared_ptr<BUDDY_::CItem>& item) {
    const auto buddy = std::dynamic_pointer_cast<BUDDY_::CBuddy>(item);
    return buddy && buddy->HasSoloMark();
}

ContactRowTexts BuildContactRowTexts(CClient& client, const std::shared_ptr<BUDDY_::CItem>& item,
                                     const RowMarkers* markers) {
    ContactRowTexts texts;
    // Without an item the caller gets empty texts and no bold, so there is not even the trailing
    // blank.
    if (!item) {
        return texts;
    }
    std::wstring& name = texts.name;
    std::wstring& status = texts.status;
    bool& bold = texts.bold;
    // Each part added to the name brings its own closing blank. With both built-in markers "Ann"
    // becomes "Ann Solo mode on Got new messages ", and PaintRowTexts relies on that last blank
    // when it cuts one character off.
    name = item->GetDisplayName() + L" ";
    if (markers && IsSoloItem(item)) {
        name += markers->solo + L" ";
    }
    if (markers && item->GetNewMessageCount() > 0) {
        name += markers->newMessages + L" ";
    }
    const auto buddy = std::dynamic_pointer_cast<BUDDY_::CBuddy>(item);
    if (item->IsContactItem()) {
        // Multi-user items start out bold; a meta contact takes that back and shows its count in
        // plain type.
        if (item->IsMultiUser() && !item->IsGroup()) {
            bold = true;
            if (std::dynamic_pointer_cast<BUDDY_::CChannel>(item)) {
                status = client.GetChannelStatusText(item);
            } else if (std::dynamic_pointer_cast<BUDDY_::CMetaContact>(item)) {
                status = L"Online: " + std::to_wstring(item->GetOnlineCount());
                bold = false;
            }
        }
        // Also catches a multi-user item whose status is still empty, if it is a buddy. The record
        // is filled only here; on other paths it keeps its default state.
        if (status.empty() && buddy) {
            texts.record = buddy->GetStatusInfo();
            status = !texts.record.text.empty() ? texts.record.text : client.GetStatusName(texts.record.code);
        }
    } else {
        const auto group = std::dynamic_pointer_cast<BUDDY_::CGroup>(item);
        // With 3 of 8 members online the line reads "3/8" in bold; with none online it is the name
        // of status 0.
        if (group && group->GetOnlineCount() > 0) {
            status = std::to_wstring(group->GetOnlineCount()) + L"/" + std::to_wstring(group->GetMemberCount());
            bold = true;
        } else {
            status = client.GetStatusName(0);
        }
        // Runs after the count and overrides it, so a disconnected group shows no stale numbers.
        // ContactStatusFrame picks its frame 9 by the same test.
        if (group && !group->IsConnected() && group->GetStatusCode() == 0) {
            status = client.GetStatusName(0);
            bold = false;
        }
    }
    const auto settings = client.GetSettings();
    if (settings && settings->GetDebugStatus() && buddy && buddy->GetStatusCode() != 0) {
        status = DebugPrefix(*buddy) + status;
    }
    const auto alerts = client.GetCallAlertQueue();
    // Comes last, so the alert replaces the debug prefix as well and makes even a disconnected
    // group bold. An alert without text changes nothing.
    if (const auto alert = alerts ? alerts->FindByContact(item) : nullptr; alert && !alert->GetText().empty()) {
        status = alert->GetText();
        bold = true;
    }
    return texts;
}

}  // namespace kit
