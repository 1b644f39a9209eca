/*
 * Runs one table of contacts and channels through LogoTipText and compares each result with an
 * exact string. The same list of three links goes into every call, so the rows show which names
 * are picked from it and which come from the item itself. A contact without a link and a channel
 * without sharing give an empty text.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "contacts/CBuddy.h"
#include "contacts/CChannel.h"
#include "contacts/CrosslinkInfo.h"
#include "ui/contacts/tabs/LogoTips.h"

namespace {

std::shared_ptr<CrosslinkInfo> Link(const std::string& id, const std::wstring& company) {
    auto link = std::make_shared<CrosslinkInfo>();
    link->id = id;
    link->companyName = company;
    return link;
}

TEST(LogoTipText, AContactNamesItsLinksCompanyAndASharedChannelTheCompaniesItIsSharedWith) {
    const auto lock = std::make_shared<THREAD_MISC::CLock>();
    const auto acme = Link("l1", L"Acme");
    const auto globex = Link("l2", L"Globex");
    const auto initech = Link("l3", L"Initech");
    const auto linked = std::make_shared<BUDDY_::CBuddy>(L"bob", lock);
    linked->SetCrosslink(acme);
    const auto plain = std::make_shared<BUDDY_::CBuddy>(L"carol", lock);
    const auto shared = std::make_shared<BUDDY_::CChannel>(L"news", 0, lock);
    // Globex is in the list of links but not among these two, so the expected text also proves
    // that unrelated links are left out.
    shared->SetSharedWith({acme, initech});
    const auto unshared = std::make_shared<BUDDY_::CChannel>(L"quiet", 0, lock);
    // This link is missing from `links`, yet its name is expected, cut to kMaxTipText characters
    // without an ellipsis; the row can hold only while that limit is at most 100.
    const auto longName = Link("l4", std::wstring(100, L'x'));
    const auto wide = std::make_shared<BUDDY_::CBuddy>(L"dave", lock);
    wide->SetCrosslink(longName);
    const std::vector<std::shared_ptr<CrosslinkInfo>> links{acme, globex, initech};
    const struct {
        const char* what;
        const BUDDY_::CItem& item;
        std::wstring text;
    } kCases[] = {
        {"a linked contact", *linked, L"Acme"},
        {"a plain contact", *plain, L""},
        {"a shared channel", *shared, L"shared with Acme, Initech"},
        {"a channel shared with nobody", *unshared, L""},
        {"a long company name", *wide, std::wstring(contactsui::kMaxTipText, L'x')},
    };
    for (const auto& test : kCases) {
        EXPECT_EQ(contactsui::LogoTipText(test.item, links), test.text) << test.what;
    }
}

}  // namespace
