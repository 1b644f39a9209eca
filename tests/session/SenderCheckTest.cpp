/*
 * Checks which signed packets SenderCheck accepts as coming from a given contact, channel or the
 * dispatch account, and when it asks for a public key. Signed builds the packets with real keys,
 * and the recording client plays the service that gives keys by name while counting the requests.
 * Only the dispatch account starts with a stored key, so a check on bob has to obtain his first.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "contacts/CBuddy.h"
#include "contacts/CChannel.h"
#include "foundation/vocabulary/CaseFold.h"
#include "net/CPacketInfo.h"
#include "net/CRsa.h"
#include "session/SenderCheck.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/TestKeys.h"

namespace {

// An envelope's facts as `sender` signed them with `key`.
CPacketInfo Signed(const std::string& sender, Crypt::CRsa& key, bool c = false) {
    // The packet carries only the digest and the signature, so both must be made from these same
    // bytes for a check to succeed.
    const std::string body = R"({"status":"success"})";
    CPacketInfo packet;
    packet.senderName = sender;
    packet.signature = key.Sign(body.data(), body.size());
    EXPECT_TRUE(foundation::Md5Digest(body.data(), body.size(), packet.bodyDigest));
    packet.c = c;
    return packet;
}

// Replies to what was sent to "bob" (whose key the service gives by name), with "dispatch" as the dispatch account.
class SenderCheckTest : public ::testing::Test {
protected:
    SenderCheckTest() {
        m_dispatch->SetPublicKey(test::PublicHalf(*m_dispatchKey));
        m_client.SetResult("GetDispatchAccount", std::shared_ptr<BUDDY_::CItem>(m_dispatch));
        m_client.On("GetPublicKey", [this](const std::string& name) -> std::shared_ptr<Crypt::CRsa> {
            // The service knows its users' names whatever their case.
            return IsEqualNoCaseA(name, "bob") ? test::PublicHalf(*m_bobKey) : nullptr;
        });
    }

    BUDDY_::ModelLock m_lock = std::make_shared<THREAD_MISC::CLock>();
    // The two pairs differ in size and so cannot be the same key, which the case of a target
    // signing with another key relies on.
    std::shared_ptr<Crypt::CRsa> m_bobKey = test::SharedKeyPair(1024);
    std::shared_ptr<Crypt::CRsa> m_dispatchKey = test::SharedKeyPair(2048);
    std::shared_ptr<BUDDY_::CBuddy> m_bob = std::make_shared<BUDDY_::CBuddy>(L"bob", m_lock);
    std::shared_ptr<BUDDY_::CBuddy> m_dispatch = std::make_shared<BUDDY_::CBuddy>(L"dispatch", m_lock);
    test::RecordingClient m_client;
    SenderCheck m_check{&m_client};
};

TEST_F(SenderCheckTest, AReplyCountsFromTheTargetOrTheDispatchAccountWithAVerifiedSignature) {
    struct Case {
        const char* name;
        CPacketInfo packet;
        bool counts;
    };
    // Each refused case spoils one thing. The packets from "carol" and from nobody are signed with
    // bob's key, so the name alone must turn them down.
    const std::vector<Case> cases = {
        {"the target, its name in capitals", Signed(" BOB ", *m_bobKey), true},
        {"the dispatch account", Signed("dispatch", *m_dispatchKey), true},
        {"the target signing with another key", Signed("bob", *m_dispatchKey), false},
        {"the target marked as a channel", Signed("bob", *m_bobKey, true), false},
        {"another account with its own valid signature", Signed("carol", *m_bobKey), false},
        {"no sender", Signed("", *m_bobKey), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_check.CheckReply(m_bob, c.packet), c.counts);
    }
}

TEST_F(SenderCheckTest, AContactsKeyIsFetchedOnceByNameAndStored) {
    EXPECT_TRUE(m_check.CheckSignature(m_bob, Signed("bob", *m_bobKey)));
    EXPECT_TRUE(m_check.CheckSignature(m_bob, Signed("bob", *m_bobKey)));
    EXPECT_EQ(m_client.Calls("GetPublicKey"), 1u);
    EXPECT_NE(m_bob->GetPublicKey(), nullptr);
    // Compares pointers: the stored key object itself is returned, not an equal one.
    EXPECT_EQ(m_check.PublicKeyOf(m_bob), m_bob->GetPublicKey());
}

TEST_F(SenderCheckTest, AnUnknownContactHasNoKeyAndAChannelNoneFetched) {
    const auto carol = std::make_shared<BUDDY_::CBuddy>(L"carol", m_lock);
    EXPECT_FALSE(m_check.CheckSignature(carol, Signed("carol", *m_bobKey)));
    EXPECT_EQ(m_check.PublicKeyOf(carol), nullptr);
    // A failed fetch stores nothing, so CheckSignature and PublicKeyOf each asked for the key and
    // each logged the failure.
    EXPECT_EQ(m_client.Log().Count(L"Can't get public key for carol"), 2u);

    // Named "bob" on purpose: a fetch by that name would yield the right key and let the first
    // check pass.
    const auto channel = std::make_shared<BUDDY_::CChannel>(L"bob", 1, m_lock);
    EXPECT_FALSE(m_check.CheckReply(channel, Signed("bob", *m_bobKey, true)));
    EXPECT_EQ(m_check.PublicKeyOf(channel), nullptr);
    channel->SetPublicKey(test::PublicHalf(*m_bobKey));
    EXPECT_TRUE(m_check.CheckReply(channel, Signed("bob", *m_bobKey, true)));
    // Both requests were for carol; the channel added none.
    EXPECT_EQ(m_client.Calls("GetPublicKey"), 2u);
}

}  // namespace
