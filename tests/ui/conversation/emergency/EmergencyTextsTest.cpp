/*
 * Checks the texts of an emergency alert as a user would see them: the title, the details with
 * their map link, and the time line. The fixture builds a small contact list in memory; a test
 * makes emergency data, has the texts built from it with the list, clock and wording, then parses
 * the markup back into plain text and link targets. Comparing the parsed result catches a name or
 * place whose percent signs would be taken for markup.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/controller/CEmergencyData.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "contacts/CChannel.h"
#include "foundation/CucooClock.h"
#include "history/CLocationHistoryItem.h"
#include "platform/kernel/Time.h"
#include "tests/contacts/QuietBuddyListServices.h"
#include "tests/support/RecordingClient.h"
#include "ui/conversation/emergency/EmergencyTexts.h"
#include "ui/kit/links/LinkText.h"

namespace {

using conversation::EmergencyTexts;

// What a link control shows of markup: its plain text and its link targets.
struct Shown {
    std::wstring text;
    std::vector<std::wstring> targets;
};

// Targets come in the order of the link starts, so tests compare them as a list; markup without
// links gives an empty one.
Shown ShownOf(const std::wstring& markup) {
    const kit::LinkText parsed = kit::ParseLinkMarkup(markup);
    Shown shown{parsed.plainText, {}};
    for (const std::size_t start : kit::LinkStarts(parsed.items)) {
        shown.targets.push_back(parsed.items[start].target);
    }
    return shown;
}

// A location whose arrival the test sets.
class ArrivedLocation : public CLocationHistoryItem {
public:
    using CLocationHistoryItem::CLocationHistoryItem;
    using CLocationHistoryItem::SetTime;
};

// Alice's list holds carol ("Carol Singer") and the channels "ops" and "50%off".
class EmergencyTextsTest : public ::testing::Test {
protected:
    EmergencyTextsTest() {
        m_list->AddItem(m_ops);
        m_list->AddItem(m_offer);
        auto carol = std::make_shared<BUDDY_::CBuddy>(L"carol", m_list->GetModelLockPtr());
        // The full name differs from the id, so the title test can tell a name looked up in the
        // list from a bare id.
        carol->SetFullName(L"Carol Singer");
        m_list->AddItem(carol);
    }

    // The texts are built anew from the present m_wording on each call, so a test sets the wording
    // first. The map address must stay the one the details test passes to GetMapLink, or the
    // expected link no longer matches.
    EmergencyTexts Texts(const CEmergencyData& emergency) {
        return conversation::MakeEmergencyTexts(emergency, m_list.get(), m_clock, m_wording, L"https://maps.example");
    }
    std::shared_ptr<CLocationHistoryItem> Location(const std::wstring& place) const {
        return std::make_shared<CLocationHistoryItem>(*m_ops, L"carol", L"Carol", 60.5, 24.25, 5.0, place,
                                                      plat::FILETIME{}, 1, "u1");
    }

    test::RecordingClient m_client;
    // Member order matters: the list takes the client's address and the channels take the list's
    // lock while the fixture is being initialised.
    std::shared_ptr<BUDDY_::CBuddyList> m_list =
        std::make_shared<BUDDY_::CBuddyList>(&m_client, test::QuietBuddyListServices());
    std::shared_ptr<BUDDY_::CChannel> m_ops = std::make_shared<BUDDY_::CChannel>(L"ops", 0, m_list->GetModelLockPtr());
    std::shared_ptr<BUDDY_::CChannel> m_offer =
        std::make_shared<BUDDY_::CChannel>(L"50%off", 0, m_list->GetModelLockPtr());
    CucooClock m_clock;
    conversation::EmergencyWording m_wording;
};

TEST_F(EmergencyTextsTest, TheTitleNamesTheAuthorAsTheListKnowsHimAndLinksTheChannel) {
    struct Case {
        std::shared_ptr<BUDDY_::CItem> channel;
        std::string author;
        std::wstring shown;
        std::vector<std::wstring> targets;
    };
    // carol is on the list, so her full name shows; dave is not, so his id does. Without a channel
    // both the " > " and the link drop out. Percent signs in names must come through unchanged:
    // the last author is shaped like link markup, yet no target may result.
    const std::vector<Case> cases = {
        {m_ops, "carol", L"Carol Singer > ops", {L"Channel"}},
        {m_ops, "dave", L"dave > ops", {L"Channel"}},
        {m_offer, "a%b%c%", L"a%b%c% > 50%off", {L"Channel"}},
        {nullptr, "carol", L"Carol Singer", {}},
        {nullptr, "%dave%https://evil.example%", L"%dave%https://evil.example%", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.author);
        const Shown title = ShownOf(Texts(CEmergencyData(c.channel, c.author, "e1")).title);
        EXPECT_EQ(title.text, c.shown);
        EXPECT_EQ(title.targets, c.targets) << "only the program makes links";
    }
}

TEST_F(EmergencyTextsTest, TheDetailsShowThePlaceWithItsMapLinkOrTheWordingWithoutALocation) {
    CEmergencyData without(m_ops, "carol", "e1");
    // The trailing percent sign checks that the wording, like the names, is shown literally.
    m_wording.noLocation = L"no location, 100%";
    const Shown none = ShownOf(Texts(without).details);
    EXPECT_EQ(none.text, L"no location, 100%");
    EXPECT_TRUE(none.targets.empty());
    m_wording = {};
    EXPECT_EQ(ShownOf(Texts(without).details).text, L"") << "no built-in text";
    EXPECT_EQ(ShownOf(Texts(without).timeLine).text, L"") << "neither alert nor location";

    CEmergencyData located(m_ops, "carol", "e1");
    // The lone percent sign must neither vanish nor disturb the map link that follows the place
    // after one space.
    const auto location = Location(L"the 5% harbour");
    located.AddItem(location);
    const Shown details = ShownOf(Texts(located).details);
    const std::wstring link = location->GetMapLink(L"https://maps.example");
    EXPECT_EQ(details.text, L"the 5% harbour " + link);
    EXPECT_EQ(details.targets, std::vector<std::wstring>{link});
}

// The time line tells when an item was sent only when it arrived more than two minutes later.
TEST_F(EmergencyTextsTest, TheTimeLineOfAnItemThatCameLateTellsWhenItWasSent) {
    // A FILETIME counts steps of 100 nanoseconds, ten million to the second.
    constexpr std::uint64_t kSecond = 10000000;
    m_wording.started = L"started";
    plat::FILETIME now;
    plat::GetSystemTimeAsFileTime(&now);
    // An hour back, so the greatest lateness of 3600 seconds puts the arrival at now and no case
    // in the future.
    const plat::FILETIME sent{now.value - 3600 * kSecond};
    struct Case {
        plat::FILETIME sent;
        std::uint64_t lateSeconds;
        bool tells;
    };
    // The limit lies between 120 and 121 seconds. The last item came as late as the one before it
    // but has no sending time to tell.
    const Case cases[] = {
        {sent, 0, false}, {sent, 120, false}, {sent, 121, true}, {sent, 3600, true}, {plat::FILETIME{}, 3600, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lateSeconds);
        CEmergencyData emergency(m_ops, "carol", "e1");
        const auto location = std::make_shared<ArrivedLocation>(*m_ops, L"carol", L"Carol", 60.5, 24.25, 5.0,
                                                                L"the harbour", c.sent, 1, "u1");
        // Counted from the outer sent, not c.sent, so the item without a sending time still gets a
        // real arrival.
        location->SetTime({sent.value + c.lateSeconds * kSecond});
        emergency.AddItem(location);
        const std::wstring line = ShownOf(Texts(emergency).timeLine).text;
        const std::wstring told = L" ( started " + m_clock.FormatElapsedSince(sent, false) + L" )";
        EXPECT_TRUE(line.starts_with(location->GetDisplayText(m_clock, true, true)));
        EXPECT_EQ(line.ends_with(told), c.tells) << line;
    }
}

}  // namespace
