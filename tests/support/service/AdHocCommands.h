#pragma once

#include <memory>

#include "tests/support/service/LocalSupernode.h"
#include "tests/support/service/ServiceConfig.h"

namespace test {

// The supernode's ad-hoc conversations: "create_conversation" makes one of the sender and the "users" under the
// "conversation_name" and answers with the whole conversation, its new "id" ("C##" and 32 hex digits) and the list's
// new stamp "cts"; "rename_conversation" and "add_to_conversation" change the conversation of "id" and answer with the
// stamp, the invitation with the changed conversation too ("conversation"). A command about an unknown id, or from
// someone who does not take part, is answered "not found". Every participant other than the sender is told as the
// network tells them, in the dispatch account's name: the newly added ones by "conversation_invite" with the whole
// conversation, the others by "conversation_update" with the new name and "renamed_by". Replies are written in the
// dispatch account's name, signed with its key, carrying the request's ids and going back the way it came.
class AdHocCommands {
public:
    // Registers on the supernode's host; `supernode` and `config` must outlive the host's thread.
    AdHocCommands(LocalSupernode& supernode, const ServiceConfig& config);

private:
    class Conversations;

    std::shared_ptr<Conversations> m_conversations;
};

}  // namespace test
