/*
 * Gives message tests one shared set of fakes and builds contacts and messages on top of it. The
 * client, the contact list and the service fake are wired together before a test body runs; each
 * factory then returns a new object bound to them, so effects can be read back from the client's
 * log, the fake or the list.
 */
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "messaging/CMessageIn.h"
#include "messaging/CMessageOut.h"
#include "platform/kernel/VirtualClock.h"
#include "tests/contacts/QuietBuddyListServices.h"
#include "tests/messaging/MessageTestSupport.h"
#include "tests/support/RecordingClient.h"

namespace test {

// Messages of a recording client on the virtual clock, with the fake history and manager, and a contact list that
// keeps the unread references.
class MessageFixture : public ::testing::Test {
protected:
    // Runs after the member initializers, so m_list already exists when the client is told to
    // answer with it.
    MessageFixture() { m_client.SetResult("GetBuddyList", m_list); }

    std::shared_ptr<BUDDY_::CBuddy> Contact(const std::wstring& name) {
        return std::make_shared<BUDDY_::CBuddy>(name, m_list->GetModelLockPtr());
    }
    std::shared_ptr<MESSAGING::CMessageIn> NewIn(bool live = true) {
        return std::make_shared<MESSAGING::CMessageIn>(&m_client, m_fake.Wire(), m_sender, nullptr, live);
    }
    // Takes the shorter constructor, so unlike NewIn it passes no sender.
    std::shared_ptr<MESSAGING::CMessageIn> NewReplay() {
        return std::make_shared<MESSAGING::CMessageIn>(&m_client, m_fake.Wire());
    }
    std::shared_ptr<MESSAGING::CMessageOut> NewOut(const std::shared_ptr<BUDDY_::CItem>& recipient,
                                                   std::shared_ptr<CSocketServer> link) {
        return std::make_shared<MESSAGING::CMessageOut>(&m_client, m_fake.Wire(), recipient, std::move(link));
    }
    std::size_t Logged(const std::wstring& text) { return m_client.Log().Count(text); }
    // Hands the message a small packet for each index, arrived at `time`.
    static void Store(MESSAGING::CMessageIn& message, std::initializer_list<std::uint32_t> indexes,
                      std::uint64_t time = 0) {
        for (const std::uint32_t index : indexes) {
            // The payload's last byte keeps only the low 8 bits of the index: 250 stays 250, 65535
            // becomes 255. The packet's own index stays whole.
            message.ProcessBuffer(PacketOf({1, 2, static_cast<std::uint8_t>(index)}, index, time));
        }
    }

    plat::ScopedVirtualClock m_clock;
    RecordingClient m_client;
    FakeMessageServices m_fake;
    std::shared_ptr<BUDDY_::CBuddyList> m_list =
        std::make_shared<BUDDY_::CBuddyList>(&m_client, QuietBuddyListServices());
    // Must stay declared below m_list: members initialize in declaration order, and Contact
    // dereferences m_list for its lock.
    std::shared_ptr<BUDDY_::CBuddy> m_sender = Contact(L"alice");
};

}  // namespace test
