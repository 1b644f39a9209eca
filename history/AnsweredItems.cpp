/*
 * Loads the legacy answered file into a locked map of times by recents key: the whole text is
 * read, parsed as JSON, and each usable element goes through `Insert`, which takes the lock anew
 * every time.
 */
#include "history/AnsweredItems.h"

#include <json/value.h>

#include "history/HistoryFolder.h"
#include "history/HistoryTime.h"
#include "history/LegacyFile.h"
#include "platform/system/Json.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr char kFileSuffix[] = "'s AnsweredItems";

}  // namespace

void AnsweredStore::Insert(const std::string& recentId, plat::FILETIME time) {
    THREAD_MISC::CGuard guard(m_lock);
    // Unlike an assignment, emplace leaves an existing key alone, so a duplicate id keeps its
    // first time.
    m_times.emplace(recentId, time);
}

std::map<std::string, plat::FILETIME> AnsweredStore::Times() const {
    THREAD_MISC::CGuard guard(m_lock);
    // Returns a copy, so the caller can walk it without holding the lock.
    return m_times;
}

std::string history::AnsweredFileName(const std::string& fileUserName) {
    std::string name(fileUserName);
    return name.append(kFileSuffix);
}

void history::ParseAnsweredItems(std::string_view text, AnsweredStore& answered) {
    if (text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    Json::Value root;
    if (!plat::ParseJson(text, root) || !root.isArray()) {
        return;
    }
    for (const Json::Value& element : root) {
        // The object test must come first, since JsonCpp allows lookup by name only on objects; a
        // missing member reads as null and fails isString.
        if (!element.isObject() || !element["id"].isString() || !element["ts"].isString()) {
            continue;
        }
        plat::FILETIME time;
        if (HexTextToFileTime(element["ts"].asString(), &time)) {
            answered.Insert(element["id"].asString(), time);
        }
    }
}

void ReadAnsweredItems(AnsweredStore& answered, const HistoryFolder& folder, const std::string& name) {
    if (std::string text;
        history::ReadWholeLegacyFile(folder.Descriptor(), name, history::kLongestAnsweredFile, text)) {
        history::ParseAnsweredItems(text, answered);
    }
}
