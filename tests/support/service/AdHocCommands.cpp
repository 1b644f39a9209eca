/*
 * Plays the server's side of ad-hoc conversations in memory: it creates, renames and extends them
 * on request and tells the participants concerned. A request enters through a handler registered
 * on the host, which reads the body and, under one mutex, changes the map and fills a Change with
 * the reply and the notices. Once the lock is released, Answer sends the reply and then pushes the
 * notices. A single counter stamps each successful change and also feeds the hash behind new ids,
 * so the order in which it is read and raised matters.
 */
#include "tests/support/service/AdHocCommands.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "foundation/CSettingsTextWriter.h"
#include "foundation/HexMd5.h"
#include "tests/support/service/ServiceEnvelopes.h"
#include "tests/support/service/ServiceMessage.h"

namespace test {
namespace {

// The participants are a set, so a user named twice, or a creator who is also among the invited,
// is held and counted once.
struct Conversation {
    std::string name;
    std::string invitedBy;
    std::int64_t invitedOn = 0;
    std::set<std::string> participants;
};

// A missing or non-string value becomes an empty string. A request without a usable "id" therefore
// matches no conversation, since every key in the map starts with "C##".
std::string TextOf(const Json::Value& value) {
    return value.isString() ? value.asString() : std::string();
}

// Skips entries that are empty or not strings, and gives an empty list when "users" is absent.
// Repeated names stay in; the callers drop them by inserting into the participants set.
std::vector<std::string> UsersOf(const Json::Value& body) {
    std::vector<std::string> users;
    for (const Json::Value& user : body["users"]) {
        if (user.isString() && !user.asString().empty()) {
            users.push_back(user.asString());
        }
    }
    return users;
}

// Takes a snapshot: later changes to the conversation do not reach the object, so callers add the
// participants first.
Json::Value ObjectOf(const std::string& id, const Conversation& conversation) {
    Json::Value object;
    object["connected"] = true;
    object["conversation_name"] = conversation.name;
    object["id"] = id;
    object["invited_by"] = conversation.invitedBy;
    object["invited_on"] = Json::Int64(conversation.invitedOn);
    Json::Value& participants = object["participants"] = Json::Value(Json::arrayValue);
    for (const std::string& participant : conversation.participants) {
        participants.append(participant);
    }
    object["users_count"] = Json::UInt(conversation.participants.size());
    return object;
}

}  // namespace

// The conversations and the list's stamp, shared by the handlers the host keeps.
class AdHocCommands::Conversations {
public:
    Conversations(LocalSupernode& supernode, const ServiceConfig& config) : m_supernode(supernode), m_config(config) {}

    void OnCreate(const ServiceMessage& message);
    void OnRename(const ServiceMessage& message);
    void OnAdd(const ServiceMessage& message);

private:
    // What a participant other than the sender is pushed.
    struct Notice {
        std::string user;
        std::string command;
        Json::Value body;
    };
    // One command's change: the request, the reply and the notices it builds.
    struct Change {
        // The sender and the body are references into the handler's message and its parsed body,
        // so a Change must not outlive the handler's call.
        const std::string& sender;
        const Json::Value& body;
        Json::Value reply;
        std::vector<Notice> notices;
    };
    using Edit = void (*)(Conversation& conversation, Change& change);

    static void Rename(Conversation& conversation, Change& change);
    static void Add(Conversation& conversation, Change& change);
    // Applies `edit` to the conversation of the body's "id" under a new stamp, when the sender takes part in it.
    void OnChange(const ServiceMessage& message, Edit edit);
    Conversation* Find(const std::string& sender, const Json::Value& body);
    void Answer(const ServiceMessage& message, const Change& change);

    LocalSupernode& m_supernode;
    const ServiceConfig& m_config;
    std::mutex m_mutex;
    std::map<std::string, Conversation> m_conversations;
    // Counts the successful creations and changes over all conversations: creating one and then
    // renaming it gives "cts" 1 and 2. A request answered "not found" leaves it as it was.
    std::int64_t m_stamp = 0;
};

void AdHocCommands::Conversations::OnCreate(const ServiceMessage& message) {
    const Json::Value body = BodyOf(message);
    Change change{message.userName, body, {}, {}};
    {
        std::lock_guard lock(m_mutex);
        // Hashes the stamp before it is raised below. Each creation raises it, so no two hash the
        // same number: the first conversation's id comes from 0 while its "invited_on" and "cts"
        // are 1.
        const std::string id = "C##" + Md5Hex(&m_stamp, sizeof(m_stamp));
        Conversation& conversation = m_conversations[id];
        conversation.name = TextOf(body["conversation_name"]);
        conversation.invitedBy = message.userName;
        // The stamp stands in for the time of the invitation, which the client keeps as it is given.
        conversation.invitedOn = ++m_stamp;
        conversation.participants.insert(message.userName);
        for (const std::string& user : UsersOf(body)) {
            conversation.participants.insert(user);
        }
        change.reply = ObjectOf(id, conversation);
        change.reply["status"] = "success";
        change.reply["cts"] = Json::Int64(m_stamp);
        for (const std::string& user : conversation.participants) {
            if (user != message.userName) {
                change.notices.push_back({user, "conversation_invite", change.reply});
            }
        }
    }
    // Sent outside the lock, so that handlers on other conversations need not wait for the
    // sending. The Change holds copies of all that is sent.
    Answer(message, change);
}

void AdHocCommands::Conversations::OnRename(const ServiceMessage& message) {
    OnChange(message, &Conversations::Rename);
}

void AdHocCommands::Conversations::OnAdd(const ServiceMessage& message) {
    OnChange(message, &Conversations::Add);
}

// The shared frame of rename and add: it looks up, stamps and edits under one lock, so no other
// change can come between the check of the sender and the edit. The stamp goes into the reply
// before `edit` runs, because both edits copy "cts" from there into their notices.
void AdHocCommands::Conversations::OnChange(const ServiceMessage& message, Edit edit) {
    const Json::Value body = BodyOf(message);
    Change change{message.userName, body, {}, {}};
    {
        std::lock_guard lock(m_mutex);
        Conversation* conversation = Find(message.userName, body);
        change.reply["status"] = conversation ? "success" : "not found";
        if (conversation) {
            change.reply["cts"] = Json::Int64(++m_stamp);
            edit(*conversation, change);
        }
    }
    Answer(message, change);
}

// A request without a "conversation_name" leaves the conversation with an empty name. The sender
// gets no update, only the reply with the status and the stamp.
void AdHocCommands::Conversations::Rename(Conversation& conversation, Change& change) {
    conversation.name = TextOf(change.body["conversation_name"]);
    Json::Value update;
    update["id"] = change.body["id"];
    update["conversation_name"] = conversation.name;
    update["renamed_by"] = change.sender;
    update["cts"] = change.reply["cts"];
    for (const std::string& user : conversation.participants) {
        if (user != change.sender) {
            change.notices.push_back({user, "conversation_update", update});
        }
    }
}

// Only users who were not yet in the set are invited. With participants a and b, a request naming
// b, c and c adds and notifies c alone, and "users_count" becomes 3. If nobody is new, the request
// still succeeds with a new stamp and no notices.
void AdHocCommands::Conversations::Add(Conversation& conversation, Change& change) {
    std::vector<std::string> added;
    for (const std::string& user : UsersOf(change.body)) {
        if (conversation.participants.insert(user).second) {
            added.push_back(user);
        }
    }
    Json::Value& object = change.reply["conversation"] = ObjectOf(TextOf(change.body["id"]), conversation);
    // A copy, so that the stamp added next stands in the invitation and not inside the reply's
    // "conversation", as the reply carries its own "cts" beside it.
    Json::Value invitation = object;
    invitation["cts"] = change.reply["cts"];
    for (const std::string& user : added) {
        change.notices.push_back({user, "conversation_invite", invitation});
    }
}

// An unknown id and a sender who takes no part give the same null, so the reply does not tell them
// apart. The caller must hold the mutex for as long as it uses the pointer.
Conversation* AdHocCommands::Conversations::Find(const std::string& sender, const Json::Value& body) {
    const auto it = m_conversations.find(TextOf(body["id"]));
    if (it == m_conversations.end() || it->second.participants.count(sender) == 0) {
        return nullptr;
    }
    return &it->second;
}

// The reply goes back the way the request came, and the others are told after it.
void AdHocCommands::Conversations::Answer(const ServiceMessage& message, const Change& change) {
    const std::string& account = m_config.DispatchAccount();
    m_supernode.Host().Answer(message,
                              ReplyEnvelope(CSettingsTextWriter::Compact(change.reply), message.cid, message.rid,
                                            {account, m_config.Network(), m_config.KeyOf(account), nullptr}));
    for (const Notice& notice : change.notices) {
        Json::Value body = notice.body;
        // The status belongs to the reply; the invitations of a new conversation are copied from
        // that reply and would carry it along. Other notices have none, and removing it changes
        // nothing there.
        body.removeMember("status");
        body["command"] = notice.command;
        m_supernode.PushToUser(notice.user, {CSettingsTextWriter::Compact(body), account, m_config.KeyOf(account)});
    }
}

AdHocCommands::AdHocCommands(LocalSupernode& supernode, const ServiceConfig& config)
    : m_conversations(std::make_shared<Conversations>(supernode, config)) {
    ServiceHost& host = supernode.Host();
    // Each handler holds a share of the conversations, so they live on in the host after this
    // object is gone.
    host.OnCommand("create_conversation", [conversations = m_conversations](const ServiceMessage& message) {
        conversations->OnCreate(message);
    });
    host.OnCommand("rename_conversation", [conversations = m_conversations](const ServiceMessage& message) {
        conversations->OnRename(message);
    });
    host.OnCommand("add_to_conversation",
                   [conversations = m_conversations](const ServiceMessage& message) { conversations->OnAdd(message); });
}

}  // namespace test
