// History items from the JSON that the legacy history file and peers' commands hold: one JSON text read as every
// kind that has a JSON form, and as a received location or emergency command. An item that is kept has an id that
// may name a file and picture file names that stay in their folder; the kinds whose texts pass through unchanged
// write the same text again once written and read back, and their display texts never fail.

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "contacts/CBuddy.h"
#include "contacts/CChannel.h"
#include "foundation/CLock.h"
#include "foundation/CucooClock.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "fuzz/support/FuzzProcess.h"
#include "history/CAudioInHistoryItem.h"
#include "history/CAudioOutHistoryItem.h"
#include "history/CCallAlertHistoryItem.h"
#include "history/CHistoryItemImage.h"
#include "history/CLocationHistoryItem.h"
#include "history/CTextMessageHistoryItem.h"
#include "history/HistoryIdText.h"
#include "platform/system/Json.h"

namespace {

using Maker = std::function<std::unique_ptr<CHistoryItem>()>;

std::string Written(CHistoryItem& item) {
    foundation::JsonObjectWriter writer;
    item.ToJson(writer, nullptr);
    return writer.Text();
}

void Exercise(CHistoryItem& item, const std::string& text) {
    if (!history::IsSafeHistoryId(item.GetHistoryId())) {
        fuzz::Fail("an item kept an id that cannot name a file", text);
    }
    const CucooClock clock;
    item.GetDisplayText(clock, false, true);
    item.GetTitle({});
    item.MatchesText(L"A", {});
    item.OverlapsDataRange({0, 100});
    item.OneRecipientReached();
    item.GetRecentId();
    item.IsEmpty();
}

// Letters, digits, "-" and one "." for the extension: nothing that could leave the shared-image folder.
void CheckFileName(const std::string& name, const std::string& text) {
    if (name.empty() ||
        name.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-.") !=
            std::string::npos ||
        name.find("..") != std::string::npos || name.front() == '.') {
        fuzz::Fail("an image gave a file name that could leave its folder", text);
    }
}

void CheckImage(const CHistoryItemImage& image, const std::string& text) {
    for (const bool thumbnail : {true, false}) {
        CheckFileName(image.GetFileName(thumbnail), text);
        CheckFileName(image.GetFileNameBySentTime(thumbnail, true), text);
    }
}

void CheckRoundTrip(CHistoryItem& item, const Maker& make, const std::string& text) {
    const std::string written = Written(item);
    Json::Value object;
    if (!plat::ParseJson(written, object, nullptr, plat::JsonSyntax::kStrict)) {
        fuzz::Fail("an item wrote a text that does not parse", written);
    }
    const std::unique_ptr<CHistoryItem> copy = make();
    if (!copy->FromJson(object) || Written(*copy) != written) {
        fuzz::Fail("an item written and read back differs", text);
    }
}

void ReadPushedLocation(const Json::Value& object, const std::string& text) {
    const auto lock = std::make_shared<THREAD_MISC::CLock>();
    const std::shared_ptr<BUDDY_::CItem> contacts[] = {std::make_shared<BUDDY_::CBuddy>(L"bob", lock),
                                                       std::make_shared<BUDDY_::CChannel>(L"Night", 0, lock)};
    for (const auto& contact : contacts) {
        for (const bool emergency : {false, true}) {
            if (const auto item = CLocationHistoryItem::FromPushJson(nullptr, object, contact, emergency)) {
                Exercise(*item, text);
                item->GetMapLink(L"https://maps.example");
                Written(*item);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Json::Value object;
    if (!plat::ParseJson(text, object, nullptr, plat::JsonSyntax::kStrict) || !object.isObject()) {
        return 0;
    }
    THREAD_MISC::CLock lock;
    // The kinds whose texts are written as they were read; the image's reviewer is unescaped once on every read.
    const std::pair<Maker, bool> kinds[] = {
        {[&lock] { return std::make_unique<CAudioInHistoryItem>(&lock); }, true},
        {[&lock] { return std::make_unique<CAudioOutHistoryItem>(&lock); }, false},
        {[] { return std::make_unique<CTextMessageHistoryItem>(); }, true},
        {[] { return std::make_unique<CCallAlertHistoryItem>(); }, true},
        {[] { return std::make_unique<CLocationHistoryItem>(); }, true},
        {[] { return std::make_unique<CHistoryItemImage>(); }, false},
    };
    for (const auto& [make, stable] : kinds) {
        const std::unique_ptr<CHistoryItem> item = make();
        if (!item->FromJson(object)) {
            continue;
        }
        Exercise(*item, text);
        if (const auto* image = dynamic_cast<const CHistoryItemImage*>(item.get())) {
            CheckImage(*image, text);
        }
        if (stable) {
            CheckRoundTrip(*item, make, text);
        } else {
            Written(*item);
        }
    }
    ReadPushedLocation(object, text);
    return 0;
}
