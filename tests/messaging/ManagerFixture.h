#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "messaging/CMessageIn.h"
#include "messaging/CMessageManager.h"
#include "messaging/CMessageOut.h"
#include "tests/audio/RecordingFilter.h"
#include "tests/contacts/QuietBuddyListServices.h"
#include "tests/messaging/MessageTestSupport.h"
#include "tests/support/LinkTestSupport.h"

namespace test {

// The fake history side, which outlives the client and the messages its journal keeps.
struct FakeHistorySide {
    FakeMessageServices m_fake;
};

// Alice's message manager with its own thread, on the virtual clock, beside her link to the local supernode; the
// fake history side records what the manager hands it. Her contact list holds bob and carol.
class ManagerFixture : public FakeHistorySide, public LinkTest {
protected:
    ManagerFixture() {
        m_list->Reset(true);
        m_list->AddItem(m_bob);
        m_list->AddItem(m_carol);
        m_client.SetResult("GetBuddyList", m_list);
        m_client.SetResult("GetMessageManager", m_manager);
    }
    ~ManagerFixture() override {
        m_client.SetResult("GetMessageManager", std::shared_ptr<MESSAGING::CMessageManager>());
    }

    // A live message from `sender` with that id, 20 ms packets, made for the manager and not yet registered.
    std::shared_ptr<MESSAGING::CMessageIn> NewIn(const std::shared_ptr<BUDDY_::CItem>& sender, const std::string& id) {
        auto message =
            std::make_shared<MESSAGING::CMessageIn>(&m_client, m_manager->MessageServices(), sender, m_link, true);
        message->SetMessageId(id);
        message->SetPacketDuration(20);
        return message;
    }
    // A registered message with a recording decoder.
    std::shared_ptr<MESSAGING::CMessageIn> Registered(const std::shared_ptr<BUDDY_::CItem>& sender,
                                                      const std::string& id,
                                                      const std::shared_ptr<RecordingFilter>& decoder) {
        auto message = NewIn(sender, id);
        message->SetChainHead(decoder);
        EXPECT_TRUE(m_manager->AddMessageIn(message));
        return message;
    }
    // Packets `first` to `last` arrive now.
    void Store(MESSAGING::CMessageIn& message, std::uint32_t first, std::uint32_t last) {
        for (std::uint32_t index = first; index <= last; ++index) {
            message.ProcessBuffer(PacketOf({1, 2, static_cast<std::uint8_t>(index)}, index, Now()));
        }
    }
    std::size_t Calls(const std::string& name) const { return m_client.Calls(name); }
    std::size_t Noted(const std::string& call) const { return m_fake.Count(call); }

    std::shared_ptr<BUDDY_::CBuddyList> m_list =
        std::make_shared<BUDDY_::CBuddyList>(&m_client, QuietBuddyListServices());
    std::shared_ptr<BUDDY_::CBuddy> m_bob = m_list->NewBuddy(L"bob");
    std::shared_ptr<BUDDY_::CBuddy> m_carol = m_list->NewBuddy(L"carol");
    std::shared_ptr<MESSAGING::CMessageManager> m_manager =
        std::make_shared<MESSAGING::CMessageManager>(&m_client, m_fake.Wire());
};

}  // namespace test
