#pragma once

#include <memory>

class CClient;

namespace BUDDY_ {
class CItem;
}

namespace foundation {
class JsonObjectWriter;
}

namespace MESSAGING {

// The business edition's members of a body to `recipient`: "author_full_name" (the signed-in account's display name
// when it has a full name or a job title, else empty) for a recipient of many, then, while the recipient's
// cross-network link lives, "company_name" and "company_logo" (only when not empty). Nothing in other editions.
void AddBusinessMembers(foundation::JsonObjectWriter& writer, CClient* client,
                        const std::shared_ptr<BUDDY_::CItem>& recipient);

}  // namespace MESSAGING
