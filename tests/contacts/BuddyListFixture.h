#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "contacts/CBuddyList.h"
#include "contacts/CChannel.h"
#include "contacts/CGroup.h"
#include "tests/contacts/QuietBuddyListServices.h"
#include "tests/support/RecordingClient.h"

namespace test {

// A contact list after its first full reset, with helpers that fill it as the list's own operations do.
class BuddyListFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_list = std::make_shared<BUDDY_::CBuddyList>(&m_client, Services());
        m_list->Reset(true);
    }

    // Quiet services; tests change those they follow.
    virtual BUDDY_::CBuddyList::Services Services() { return QuietBuddyListServices(); }

    std::shared_ptr<BUDDY_::CBuddy> AddContact(const std::wstring& name, int code = 2) {
        auto contact = m_list->NewBuddy(name);
        contact->SetStatusInfo({L"", code});
        EXPECT_TRUE(m_list->AddItem(contact)) << "adding " << contact->GetKey();
        return contact;
    }

    std::shared_ptr<BUDDY_::CChannel> AddChannel(const std::wstring& name) {
        return m_list->AddChannel(name, 1, "", "");
    }

    // A group as the list reader makes it from the members' tags.
    std::shared_ptr<BUDDY_::CGroup> AddGroup(const std::wstring& name,
                                             const std::vector<std::shared_ptr<BUDDY_::CBuddy>>& members) {
        auto group = std::make_shared<BUDDY_::CGroup>(name, m_list->GetModelLockPtr());
        for (const auto& member : members) {
            auto tags = member->GetTags();
            tags.insert(name);
            member->SetTags(tags);
            group->AddMember(member);
        }
        EXPECT_TRUE(m_list->AddItem(group));
        return group;
    }

    std::vector<std::wstring> Names(const BUDDY_::CBuddyListSnapshot& snapshot) const {
        std::vector<std::wstring> names;
        for (int i = 0; i < snapshot.GetCount(); ++i) {
            names.push_back(snapshot.GetItem(i)->GetName());
        }
        return names;
    }

    RecordingClient m_client;
    std::shared_ptr<BUDDY_::CBuddyList> m_list;
};

}  // namespace test
