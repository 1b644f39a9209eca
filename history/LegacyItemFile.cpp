/*
 * Turns the JSON text of a legacy item file into history items in time order, and builds the name
 * of that file. Each array element goes through ReadItem, which creates an item of the kind its
 * "type" names and lets that item fill itself from the JSON. Elements that give no item are
 * dropped one by one, so a bad entry does not cost the others. The caller supplies the text; no
 * file is opened here.
 */
#include "history/LegacyItemFile.h"

#include <json/value.h>

#include <algorithm>
#include <utility>

#include "history/CCachedHistoryItems.h"
#include "history/CHistoryItem.h"
#include "platform/system/Json.h"

namespace {

constexpr char kFileSuffix[] = "'s HistoryItems";

constexpr std::pair<std::string_view, HistoryItemType> kJsonTypes[] = {
    {"ai", HistoryItemType::AudioIn}, {"ao", HistoryItemType::AudioOut}, {"ca", HistoryItemType::CallAlert},
    {"im", HistoryItemType::Image},   {"lc", HistoryItemType::Location}, {"tm", HistoryItemType::TextMessage},
};

std::shared_ptr<CHistoryItem> NewItemOfJsonType(std::string_view type) {
    for (const auto& [name, kind] : kJsonTypes) {
        if (name == type) {
            return CCachedHistoryItems::CreateItemOfType(static_cast<int>(kind));
        }
    }
    return nullptr;
}

std::shared_ptr<CHistoryItem> ReadItem(const Json::Value& element) {
    // The object test has to come first: looking up a key in a JSON value that is neither an
    // object nor null is an error in the library.
    if (!element.isObject() || !element["type"].isString()) {
        return nullptr;
    }
    auto item = NewItemOfJsonType(element["type"].asString());
    return item && item->FromJson(element) ? item : nullptr;
}

}  // namespace

std::string history::LegacyItemFileName(const std::string& dataUserName) {
    std::string name(dataUserName);
    return name.append(kFileSuffix);
}

HistoryItemList history::ParseLegacyItems(std::string_view text) {
    Json::Value root;
    HistoryItemList items;
    if (!plat::ParseJson(text, root) || !root.isArray()) {
        return items;
    }
    for (const Json::Value& element : root) {
        if (auto item = ReadItem(element)) {
            items.push_back(std::move(item));
        }
    }
    // Stable, so that equal times keep the file's order: times 5, 3, 5 become 3, the first 5, the
    // second 5.
    std::stable_sort(items.begin(), items.end(), [](const auto& left, const auto& right) {
        return left->GetTime().value < right->GetTime().value;
    });
    return items;
}
