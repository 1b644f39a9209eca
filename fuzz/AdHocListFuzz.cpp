// The ad-hoc conversations as the service's conversation list and pushes bring them and as the cache file holds
// them. A container that read a text must write a cache text that a fresh container reads back to the same
// conversations: written again, it is the same text. Every conversation object is also pushed alone into the
// container, as an invitation would come.

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "contacts/CAdHocList.h"
#include "foundation/CLock.h"
#include "fuzz/support/FuzzProcess.h"
#include "platform/system/Json.h"

namespace {

std::unique_ptr<BUDDY_::CAdHocList> FreshList(const BUDDY_::ModelLock& lock) {
    return std::make_unique<BUDDY_::CAdHocList>(nullptr, lock);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto lock = std::make_shared<THREAD_MISC::CLock>();
    const auto list = FreshList(lock);
    list->LoadFromText(text);
    Json::Value root;
    if (plat::ParseJson(text, root, nullptr, plat::JsonSyntax::kStrict) && root.isObject() &&
        root["conversations"].isArray()) {
        for (const Json::Value& object : root["conversations"]) {
            list->UpdateFromJson(object);
        }
        list->UpdateFromJson(root);
    }
    const std::string written = list->WriteJson();
    Json::Value parsed;
    if (!plat::ParseJson(written, parsed, nullptr, plat::JsonSyntax::kStrict)) {
        fuzz::Fail("the container wrote a text that does not parse", written);
    }
    const auto copy = FreshList(lock);
    copy->LoadFromText(written);
    if (copy->WriteJson() != written) {
        fuzz::Fail("the written text read back differs", written + "\n" + copy->WriteJson());
    }
    return 0;
}
