// The contact list as the service sends it (the sign-in's full read and a list reply's read with changes) and as the
// cache file holds it (read only when the cache check takes it), each read on a fresh list. A list that took a text
// must write a cache text that the check takes and that a fresh list reads back to the same list: written again, it
// is the same text, the secured passwords compared opened (each write protects them anew) and the list hash and time
// stamp left out the first time (see WithoutHashAndTimestamp); the text written then reads back to itself exactly.

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "contacts/CBuddyList.h"
#include "contacts/CChannel.h"
#include "contacts/JsonValues.h"
#include "foundation/vocabulary/TextConvert.h"
#include "fuzz/support/FuzzProcess.h"
#include "platform/system/Json.h"
#include "tests/contacts/QuietBuddyListServices.h"

namespace {

std::shared_ptr<BUDDY_::CBuddyList> FreshList() {
    auto list = std::make_shared<BUDDY_::CBuddyList>(nullptr, test::QuietBuddyListServices());
    list->Reset(true);
    return list;
}

// The cache text with each secured password in the clear, as the channel of `list` holds it.
std::string WithOpenedPasswords(std::string text, BUDDY_::CBuddyList& list) {
    Json::Value root;
    if (!plat::ParseJson(text, root, nullptr, plat::JsonSyntax::kStrict)) {
        fuzz::Fail("the list wrote a cache text that does not parse", text);
    }
    for (const Json::Value& entry : root["contact_list"]) {
        const Json::Value& stored = entry["secured_password"];
        if (!stored.isString()) {
            continue;
        }
        const std::wstring name = Utf8ToWide(entry["name"].asString());
        const auto channel =
            std::dynamic_pointer_cast<BUDDY_::CChannel>(list.FindByKey(BUDDY_::CItem::MakeChannelKey(name)));
        const std::string member = "\"secured_password\":" + BUDDY_::JsonText(stored.asString());
        const std::size_t at = text.find(member);
        if (!channel || at == std::string::npos) {
            fuzz::Fail("the cache text holds a secured password of no channel", text);
        }
        text.replace(at, member.size(), "\"secured_password\":" + BUDDY_::JsonText(channel->GetSecuredPassword()));
    }
    return text;
}

// A list's cache text as written, and with its secured passwords opened for comparing.
struct CacheText {
    std::string written;
    std::string opened;
};

CacheText Write(BUDDY_::CBuddyList& list, bool manager) {
    std::string text;
    list.WriteCacheJson(text, true, manager);
    std::string opened = WithOpenedPasswords(text, list);
    return {std::move(text), std::move(opened)};
}

// A cache text, which the check must take, read by a fresh list and written again.
CacheText ReadBack(const std::string& text) {
    const auto list = FreshList();
    bool manager = false;
    if (!list->CheckCachedList(text) || !list->ApplyServerList(text, manager)) {
        fuzz::Fail("a fresh list refused the cache text of a list", text);
    }
    return Write(*list, manager);
}

// The cache text without its list hash and time stamp, which by design do not carry over as they stand when the
// list had none of its own: a list that lacked its settings keeps no hash and its cache an empty one, for which the
// reader takes the digest of the cache text; a time stamp not above 0 is written as a text, which the reader takes
// only above 0. Both members are written last but for the name sets, whose names are escaped strings only.
std::string WithoutHashAndTimestamp(std::string text) {
    const std::size_t hash = text.rfind(",\"listhash\":");
    const std::size_t next = text.rfind(",\"ignore_list\":");
    if (hash == std::string::npos || next == std::string::npos || next < hash) {
        fuzz::Fail("the cache text has no list hash before its ignored names", text);
    }
    return text.erase(hash, next - hash);
}

// The cache text of a list that read a text, read back, must give the same text but for the list hash and the
// time stamp; read back once more it must give itself, those two included.
void CheckCacheRoundTrip(BUDDY_::CBuddyList& list, bool manager) {
    const CacheText first = Write(list, manager);
    const CacheText second = ReadBack(first.written);
    if (WithoutHashAndTimestamp(second.opened) != WithoutHashAndTimestamp(first.opened)) {
        fuzz::Fail("the cache text changed when read back", first.opened + "\n----\n" + second.opened);
    }
    const CacheText third = ReadBack(second.written);
    if (third.opened != second.opened) {
        fuzz::Fail("the cache text changed when read back a second time", second.opened + "\n----\n" + third.opened);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The protected passwords need the platform's private folder.
    fuzz::Root();
    const std::string text(reinterpret_cast<const char*>(data), size);

    const auto served = FreshList();
    const bool cached = served->CheckCachedList(text);
    bool manager = false;
    const bool read = served->ApplyServerList(text, manager);
    if (cached && !read) {
        fuzz::Fail("the cache check took a list that the reader refused", text);
    }

    const auto changed = FreshList();
    BUDDY_::CBuddyList::Items added;
    BUDDY_::CBuddyList::Items removed;
    bool changedManager = false;
    if (changed->ApplyServerListWithChanges(text, changedManager, added, removed) != read) {
        fuzz::Fail("the read with changes and the full read disagree on the text", text);
    }
    if (!read) {
        return 0;
    }
    if (!removed.empty()) {
        fuzz::Fail("a fresh list lost items", text);
    }
    CheckCacheRoundTrip(*served, manager);
    CheckCacheRoundTrip(*changed, changedManager);
    return 0;
}
