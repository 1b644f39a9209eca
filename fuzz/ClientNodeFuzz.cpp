// The client node's dispatch of pushed commands: the sender checks, the dispatch tables and the handlers, on the real
// contact list and a recording client. The input names the sender, whether the envelope is channel-flagged and how it
// is signed (not at all, with garbage, by the sender's key or by the dispatch account's), then gives the JSON body.
// None may crash, and a command whose signature nobody can verify gets no answer and changes no contact.

#include <json/value.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "contacts/CChannel.h"
#include "foundation/HexMd5.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/FuzzProcess.h"
#include "fuzz/support/KeyPair.h"
#include "fuzz/support/ScriptedConnection.h"
#include "net/CPacketInfo.h"
#include "net/CRsa.h"
#include "platform/system/Json.h"
#include "session/CClientNode.h"
#include "tests/contacts/QuietBuddyListServices.h"
#include "tests/support/RecordingClient.h"

namespace {

// A reply connection that counts what is sent on it.
class CountingConnection : public fuzz::ScriptedConnection {
public:
    CountingConnection() : ScriptedConnection({}, 0, ConnectionResult::NetworkError) {}

    ConnectionResult Send(const SharedBytes&, std::size_t, std::size_t, bool, bool) override {
        ++sends;
        return ConnectionResult::Success;
    }
    ConnectionResult SendShared(const SharedBytes&, std::size_t, bool, bool) override {
        ++sends;
        return ConnectionResult::Success;
    }

    int sends = 0;
};

std::shared_ptr<Crypt::CRsa> NewKeyPair() {
    auto key = std::make_shared<Crypt::CRsa>();
    key->GenerateKey(512);
    return key;
}

// The public half of `pair`, as a contact's cached key holds it.
std::shared_ptr<Crypt::CRsa> PublicHalf(const Crypt::CRsa& pair) {
    auto key = std::make_shared<Crypt::CRsa>();
    key->LoadPublicKeyString(pair.ExportPublicKey(true));
    return key;
}

// Alice's session: a contact bob, a channel news, both with cached keys, and the dispatch account.
struct Session {
    Session() {
        client.SetResult("GetUsername", std::string("alice"));
        client.SetResult("GetNetworkName", std::string("network"));
        client.SetResult("GetBuddyList", list);
        client.SetResult("GetDispatchAccount", std::shared_ptr<BUDDY_::CItem>(dispatch));
        bob->SetPublicKey(PublicHalf(*bobKey));
        news->SetPublicKey(PublicHalf(*newsKey));
        dispatch->SetPublicKey(PublicHalf(*dispatchKey));
        list->AddItem(bob);
        list->AddItem(news);
        list->AddItem(dispatch);
    }

    // What a command may change of the contacts.
    std::string Snapshot() const {
        std::string text = list->GetListHash();
        for (const std::shared_ptr<BUDDY_::CBuddy>& item : {bob, std::shared_ptr<BUDDY_::CBuddy>(news), dispatch}) {
            const CStatusRecord status = item->GetStatusInfo();
            text += '|' + std::to_string(status.code) + ':' + std::to_string(status.text.size()) + ':' +
                    (item->GetPublicKey() ? "k" : "-");
        }
        return text + (list->IsModified() ? "|modified" : "");
    }

    test::RecordingClient client;
    std::shared_ptr<Crypt::CRsa> bobKey = fuzz::KeyPair();
    std::shared_ptr<Crypt::CRsa> newsKey = NewKeyPair();
    std::shared_ptr<Crypt::CRsa> dispatchKey = NewKeyPair();
    std::shared_ptr<BUDDY_::CBuddyList> list =
        std::make_shared<BUDDY_::CBuddyList>(&client, test::QuietBuddyListServices());
    std::shared_ptr<BUDDY_::CBuddy> bob = list->NewBuddy(L"bob");
    std::shared_ptr<BUDDY_::CChannel> news = std::make_shared<BUDDY_::CChannel>(L"news", 1, list->GetModelLockPtr());
    std::shared_ptr<BUDDY_::CBuddy> dispatch = list->NewBuddy(L"dispatch");
    CClientNode node{&client, {}};
};

// Made once and kept for the process's life: the node's link must not be torn down between inputs.
Session& TheSession() {
    static Session* const session = new Session;
    return *session;
}

constexpr std::array<const char*, 6> kSenders = {"bob", "news", "dispatch", "alice", "mallory", " Bob "};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Session& session = TheSession();
    fuzz::FuzzInput input(data, size);
    const std::string sender = kSenders[input.Byte() % kSenders.size()];
    const std::uint8_t flags = input.Byte();
    const auto rest = input.Rest();
    const std::string body(reinterpret_cast<const char*>(rest.data()), rest.size());
    Json::Value command;
    if (!plat::ParseJson(body, command, nullptr, plat::JsonSyntax::kStrict)) {
        return 0;
    }
    auto packet = std::make_shared<CPacketInfo>();
    packet->senderName = sender;
    packet->c = (flags & 1) != 0;
    packet->isPipe = (flags & 2) != 0;
    packet->body = MakeSharedBytes(rest);
    packet->length = rest.size();
    packet->route = (flags & 4) != 0 ? "UDP 127.0.0.1:9" : "";
    foundation::Md5Digest(rest.data(), rest.size(), packet->bodyDigest);
    // 0: unsigned, 1: garbage, 2: bob's key, 3: the dispatch account's key.
    const int signing = (flags >> 3) & 3;
    if (signing == 1) {
        packet->signature = "AAAA" + std::string(84, 'A');
    } else if (signing >= 2) {
        Crypt::CRsa& key = signing == 2 ? *session.bobKey : *session.dispatchKey;
        packet->signature = key.Sign(rest.data(), rest.size());
    }
    const bool unverifiable = signing < 2;
    const std::string before = session.Snapshot();
    const auto reply = std::make_shared<CountingConnection>();
    session.node.OnCommand(reply, packet, command);
    if (unverifiable && reply->sends != 0) {
        fuzz::Fail("a command nobody signed was answered", sender + " " + body);
    }
    if (unverifiable && session.Snapshot() != before) {
        fuzz::Fail("a command nobody signed changed a contact", sender + " " + body);
    }
    session.client.ClearJournal();
    session.client.Log().Clear();
    return 0;
}
