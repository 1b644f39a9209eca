#include "messaging/BusinessMembers.h"

#include "client/CClient.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "foundation/ProcessFlags.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "foundation/vocabulary/TextConvert.h"

namespace MESSAGING {

namespace {

std::string AuthorFullName(const std::shared_ptr<BUDDY_::CBuddyList>& list) {
    const auto own = list ? list->GetOwnItem() : nullptr;
    if (!own || (own->GetFullName().empty() && own->GetJobTitle().empty())) {
        return {};
    }
    return WideToUtf8(own->GetDisplayName());
}

}  // namespace

void AddBusinessMembers(foundation::JsonObjectWriter& writer, CClient* client,
                        const std::shared_ptr<BUDDY_::CItem>& recipient) {
    if (!IsBusinessEdition() || !recipient) {
        return;
    }
    const auto list = client->GetBuddyList();
    if (recipient->IsMultiUser()) {
        writer.AddText("author_full_name", AuthorFullName(list));
    }
    const auto* buddy = dynamic_cast<const BUDDY_::CBuddy*>(recipient.get());
    if (!list || !buddy || !buddy->GetCrosslink()) {
        return;
    }
    writer.AddText("company_name", WideToUtf8(list->GetCompanyName()));
    if (const std::string logo = WideToUtf8(list->GetCompanyLogo()); !logo.empty()) {
        writer.AddText("company_logo", logo);
    }
}

}  // namespace MESSAGING
