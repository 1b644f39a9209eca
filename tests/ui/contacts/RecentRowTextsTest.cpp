/*
 * Checks the two texts a row of the recents shows for a message: the title, with the partner's
 * name and a preview, and the second line, with the message's age or a sending notice. The fixture
 * fixes the clock and holds one contact, a names map and an alert queue, which Build hands to
 * BuildRecentRowTexts. A case makes its message through Text or Voice, dated some seconds back,
 * and Check compares both texts with those expected. The cases of the table run in turn on the
 * same contact, so what one sets on it can reach the next.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/controller/CCallAlertQueue.h"
#include "contacts/CBuddy.h"
#include "foundation/CLock.h"
#include "foundation/CucooClock.h"
#include "history/CAudioInHistoryItem.h"
#include "history/CTextMessageHistoryItem.h"
#include "history/IncomingVoiceMessage.h"
#include "platform/kernel/Time.h"
#include "platform/kernel/VirtualClock.h"
#include "ui/contacts/rows/RecentRowTexts.h"

namespace test {
namespace {

// Ages are counted back from this instant, in milliseconds since the Unix epoch.
constexpr std::int64_t kNowMs = 1700000000000;

// The cases' helpers are public, so that the table's lambdas may make their messages.
class RecentRowTextsTest : public ::testing::Test {
public:
    RecentRowTextsTest() {
        m_clock->SetUnixMs(kNowMs);
        m_bob->SetFullName(L"Bob Builder");
    }

    // A moment `seconds` before now.
    static plat::FILETIME Before(std::int64_t seconds) {
        // A FILETIME counts steps of 100 ns, so the milliseconds are multiplied by 10000 before
        // they are added to the Unix epoch's own file time. Before(5) lies 5000 ms, or 50000000
        // steps, before now.
        return plat::FILETIME{plat::kUnixEpochFileTime + static_cast<std::uint64_t>(kNowMs - seconds * 1000) * 10000};
    }
    // Made on the clock `secondsAgo` before now.
    std::shared_ptr<CHistoryItem> Text(const std::wstring& text, std::int64_t secondsAgo) {
        // The item's constructor takes no time, so the clock is turned back while it runs and set
        // to now again before a test reads the age. Without the second step a text would seem to
        // be made just now.
        m_clock->SetUnixMs(kNowMs - secondsAgo * 1000);
        auto item = std::make_shared<CTextMessageHistoryItem>(*m_bob, text);
        m_clock->SetUnixMs(kNowMs);
        return item;
    }
    std::shared_ptr<CHistoryItem> Voice(std::int64_t secondsAgo) {
        // A voice message carries its time in its details, so the clock can stay at now.
        return std::make_shared<CAudioInHistoryItem>(
            &m_itemLock, IncomingVoiceDetails{Before(secondsAgo), "opus", m_bob, L"", L"", nullptr});
    }
    contactsui::RecentRowTexts Build(const CHistoryItem& message, const std::shared_ptr<BUDDY_::CItem>& partner,
                                     bool compact) {
        return contactsui::BuildRecentRowTexts(message, partner, {m_cucoo, &m_alerts, m_names, compact});
    }

    // Declared first, so the virtual clock is there before the other members are made and goes
    // after them.
    plat::ScopedVirtualClock m_clock;
    THREAD_MISC::CLock m_itemLock;
    // Must stay above m_bob, whose initializer uses this lock: members are initialized in the
    // order of their declaration.
    BUDDY_::ModelLock m_modelLock = std::make_shared<THREAD_MISC::CLock>();
    std::shared_ptr<BUDDY_::CBuddy> m_bob = std::make_shared<BUDDY_::CBuddy>(L"bob", m_modelLock);
    std::map<std::wstring, std::wstring> m_names{{L"bob", L"Bob Builder"}};
    CucooClock m_cucoo;
    CCallAlertQueue m_alerts;
};

struct TextsCase {
    const char* name;
    std::function<std::shared_ptr<CHistoryItem>(RecentRowTextsTest&)> message;
    bool withPartner;
    bool compact;
    std::function<void(BUDDY_::CBuddy&)> partnerState;
    std::wstring title;
    std::wstring second;
};

class RecentRowTextsTable : public RecentRowTextsTest {
public:
    // The partner's state is set before the texts are built, as the second line depends on it. An
    // empty partnerState leaves the contact as it is.
    void Check(const TextsCase& c) {
        SCOPED_TRACE(c.name);
        if (c.partnerState) {
            c.partnerState(*m_bob);
        }
        const auto message = c.message(*this);
        const auto texts = Build(*message, c.withPartner ? m_bob : nullptr, c.compact);
        EXPECT_EQ(texts.title, c.title);
        EXPECT_EQ(texts.second, c.second);
        // The contact outlives the case, so the outgoing mark is taken back; otherwise a later
        // case would start with it set.
        m_bob->SetOutgoingRecipient(false);
    }
};

// The ages show the rounding down: 150 seconds are 2 minutes 30 seconds and read as 2 minutes, and
// 7320 seconds are 2 hours 2 minutes, of which the compact form keeps the hours alone. A title
// with a partner ends in a space in the normal form, but not in the compact one.
TEST_F(RecentRowTextsTable, TheTitleCarriesThePreviewAndTheSecondLineTheAgeOrTheSending) {
    const auto none = std::function<void(BUDDY_::CBuddy&)>();
    const std::vector<TextsCase> cases{
        {"a text", [](auto& t) { return t.Text(L"hi there", 150); }, true, false, none, L"Bob Builder: hi there ",
         L"2 minutes ago"},
        {"a voice message", [](auto& t) { return t.Voice(30); }, true, false, none, L"Bob Builder ",
         L"Less than 1 minute ago"},
        {"compact: no preview, a single unit", [](auto& t) { return t.Text(L"hi", 7320); }, true, true, none,
         L"Bob Builder", L"2 hours ago"},
        {"normal: two units", [](auto& t) { return t.Text(L"hi", 7320); }, true, false, none, L"Bob Builder: hi ",
         L"2 hours 2 minutes ago"},
        {"without a partner: the name alone", [](auto& t) { return t.Text(L"hi", 150); }, false, false, none,
         L"Bob Builder", L"2 minutes ago"},
        {"a message set up and not yet connected", [](auto& t) { return t.Text(L"hi", 150); }, true, false,
         [](BUDDY_::CBuddy& bob) {
             bob.SetOutgoingRecipient(true);
             bob.SetConnectPending(true);
         },
         L"Bob Builder: hi ", L"Sending now..."},
        {"a message connected", [](auto& t) { return t.Text(L"hi", 150); }, true, false,
         [](BUDDY_::CBuddy& bob) { bob.SetOutgoingRecipient(true); }, L"Bob Builder: hi ", L"2 minutes ago"},
    };
    for (const TextsCase& c : cases) {
        Check(c);
    }
}

// A voice message has no preview of its own, as the table's case shows with the bare name, so the
// "call me" in the title can come only from the queued alert.
TEST_F(RecentRowTextsTest, AVoiceMessageShowsThePartnersPendingCallAlertsText) {
    m_alerts.Add(m_bob, L"bob", L"call me", 1, Before(5), Before(5), 0, -1, "", "", "");
    const auto texts = Build(*Voice(30), m_bob, false);
    EXPECT_EQ(texts.title, L"Bob Builder: call me ");
}

}  // namespace
}  // namespace test
