// The cross-network links of a contact list and the link details of a message, from one JSON text: the text's
// "crosslinks" (or the text itself) fills a link manager, and the text as a message and as a history item gives
// details, with and without the manager. Details written as a history item must read back to the same details.

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "contacts/CCrosslinkManager.h"
#include "contacts/CCrosslinkMsgDetails.h"
#include "contacts/CrosslinkInfo.h"
#include "contacts/CrosslinkMsgDetailsReaders.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "fuzz/support/FuzzProcess.h"
#include "platform/system/Json.h"

namespace {

std::string Written(const CCrosslinkMsgDetails& details) {
    foundation::JsonObjectWriter writer;
    details.WriteJson(writer);
    return writer.Text();
}

void CheckRoundTrip(const std::shared_ptr<CCrosslinkMsgDetails>& details) {
    if (!details) {
        return;
    }
    details->FormatSender(L"");
    details->MatchesText(L"A");
    const std::string text = Written(*details);
    Json::Value object;
    if (!plat::ParseJson(text, object, nullptr, plat::JsonSyntax::kStrict)) {
        fuzz::Fail("details wrote a text that does not parse", text);
    }
    const auto read = CrosslinkMsgDetailsFromShortKeys(object);
    if (!read || Written(*read) != text) {
        fuzz::Fail("details written read back differ", text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Json::Value root;
    if (!plat::ParseJson(text, root, nullptr, plat::JsonSyntax::kStrict)) {
        return 0;
    }
    const auto manager = std::make_shared<CCrosslinkManager>(nullptr);
    manager->ReadJson(root.isObject() ? root["crosslinks"] : root);
    if (const auto links = manager->GetList()) {
        for (const auto& link : *links) {
            if (manager->FindById(link->id) == nullptr) {
                fuzz::Fail("a link read is not found by its id", text);
            }
        }
    }
    CheckRoundTrip(CrosslinkMsgDetailsFromMessage(root, manager.get()));
    CheckRoundTrip(CrosslinkMsgDetailsFromMessage(root, nullptr));
    CheckRoundTrip(CrosslinkMsgDetailsFromShortKeys(root));
    return 0;
}
