/*
 * Reads the details of a cross-network message from JSON under either of two sets of member names.
 * Both public readers pass their names to ReadDetails, which insists on a link id and may fill a
 * missing company name or logo from the manager. Texts are gathered as UTF-8, and the sender and
 * company name become wide only at the end.
 */
#include "contacts/CrosslinkMsgDetailsReaders.h"

#include "contacts/CCrosslinkManager.h"
#include "contacts/CCrosslinkMsgDetails.h"
#include "contacts/CrosslinkInfo.h"
#include "contacts/JsonValues.h"
#include "foundation/JsonRead.h"
#include "foundation/vocabulary/TextConvert.h"

namespace {

// The callers fill this by position, so the order of the fields must match their lists.
struct MemberNames {
    const char* id;
    const char* sender;
    const char* companyName;
    const char* logo;
};

std::string TextMember(const Json::Value& object, const char* name) {
    const Json::Value& value = BUDDY_::MemberOf(object, name);
    return value.isString() ? value.asString() : std::string();
}

std::shared_ptr<CCrosslinkMsgDetails> ReadDetails(const Json::Value& object, const MemberNames& names,
                                                  const CCrosslinkManager* manager) {
    const Json::Value& id = BUDDY_::MemberOf(object, names.id);
    if (!foundation::IsNonEmptyJsonText(id)) {
        return nullptr;
    }
    const std::string linkId = id.asString();
    std::string companyName = TextMember(object, names.companyName);
    std::string logo = TextMember(object, names.logo);
    // The link is looked up only when something is missing, and each gap is filled on its own: a
    // message with a name but no logo keeps its name. An unknown id leaves the gaps empty, and the
    // details are still made.
    if (manager && (companyName.empty() || logo.empty())) {
        if (const auto link = manager->FindById(linkId)) {
            if (companyName.empty()) {
                companyName = WideToUtf8(link->companyName);
            }
            if (logo.empty()) {
                logo = WideToUtf8(link->companyLogo);
            }
        }
    }
    // A missing sender is no failure; it is passed on as empty text.
    return std::make_shared<CCrosslinkMsgDetails>(Utf8ToWide(TextMember(object, names.sender)), linkId,
                                                  Utf8ToWide(companyName), std::move(logo));
}

}  // namespace

std::shared_ptr<CCrosslinkMsgDetails> CrosslinkMsgDetailsFromMessage(const Json::Value& message,
                                                                     const CCrosslinkManager* manager) {
    return ReadDetails(message, {"crosslink", "original_sender", "company_name", "company_logo"}, manager);
}

std::shared_ptr<CCrosslinkMsgDetails> CrosslinkMsgDetailsFromShortKeys(const Json::Value& object) {
    return ReadDetails(object, {"csid", "csos", "cscn", "cscl"}, nullptr);
}
