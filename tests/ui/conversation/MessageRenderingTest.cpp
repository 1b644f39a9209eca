/*
 * Checks the markup BuildMessageDiv appends for one history item: the header with status icon,
 * author and time, then a body that depends on the item's kind. The items and the rendering
 * context come from ChatItems. One test pins the whole markup of a plain text; the others look for
 * fragments, so that each covers one rule: body, author, icon, unread mark or escaping. Rendering
 * also has a side effect, since unread items are noted in m_shownUnread.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/vocabulary/TextConvert.h"
#include "tests/ui/conversation/ChatItems.h"
#include "ui/conversation/chat/HtmlText.h"
#include "ui/conversation/chat/MessageRendering.h"

namespace {

using conversation::BuildMessageDiv;
using conversation::GetStatusIconClass;

class MessageRenderingTest : public ::testing::Test, protected conversation_test::ChatItems {
protected:
    // Starts from an empty string, so a test can check how the div begins and ends.
    std::wstring Div(const std::shared_ptr<CHistoryItem>& item) {
        std::wstring out;
        BuildMessageDiv(m_context, out, item);
        return out;
    }
    static std::wstring Id(const CHistoryItem& item) { return Utf8ToWide(item.GetHistoryId()); }
    // The first flag asks for the time and the second for the text; the event test uses them the
    // other way round.
    std::wstring Time(const CHistoryItem& item) const { return item.GetDisplayText(m_clock, true, false); }
};

TEST_F(MessageRenderingTest, AReceivedTextIsTheWholeMessageMarkup) {
    const auto item = Received(L"hello");
    // Set explicitly, because an unread item would have the class "message unread" and be noted as
    // shown.
    item->SetRead(true);
    const std::wstring id = Id(*item);
    EXPECT_EQ(Div(item), L"<div class=\"message\" id=\"" + id + L"\"><div class=\"message-info\"><div id=\"" + id +
                             L"_arr\" class=\"ts_inc_icon\"><div class=\"author incoming\"><span>Bob B</span></div>"
                             L"</div><span class=\"timestamp\">" +
                             Time(*item) +
                             L"</span></div><div class=\"content text_message\"><p>hello</p></div></div>");
    // The blanks that separate the time from what follows come from the item's text, not from the
    // markup.
    EXPECT_TRUE(Time(*item).ends_with(L"  "));
}

struct KindCase {
    const char* name;
    std::function<std::shared_ptr<CHistoryItem>(conversation_test::ChatItems&)> make;
    // Each with "ID" for the item's history id.
    std::vector<std::wstring> fragments;
};

std::wstring WithId(std::wstring text, const std::wstring& id) {
    // The search goes on behind the inserted id, so an "ID" within the id itself is not replaced
    // again and the loop ends. A fragment must not contain "ID" in another sense.
    for (auto at = text.find(L"ID"); at != std::wstring::npos; at = text.find(L"ID", at + id.size())) {
        text.replace(at, 2, id);
    }
    return text;
}

TEST_F(MessageRenderingTest, EachKindHasItsBody) {
    // Many fragments begin with the end of the header, "</span></div>", which pins the body to the
    // place right after the time. The unknown kind closes the message there at once. A voice
    // message of 2500 ms reads "(0:02.500)", and a location without a place gets a general text,
    // so that its link still has something to click.
    const KindCase cases[] = {
        {"call alert",
         [](auto& items) { return items.Alert(L"come now"); },
         {L"<div class=\"author outgoing\"><span>You</span>",
          L"</span></div><div class=\"content text_alert\"><p>come now</p></div></div>"}},
        {"voice",
         [](auto& items) { return items.Voice(2500); },
         {L"</span></div><div class=\"content\"><button id=\"ID_pb\" class=\"btn_play_audio\" "
          L"onclick=\"requestAudioPlay('ID', this)\">Play message</button><span class=\"message-duration\">"
          L"(0:02.500)</span></div></div>"}},
        {"image",
         [](auto& items) { return items.Image(); },
         {L"</span></div><div class=\"content\"><div class=\"image_container\" id=\"ID_view\"><a "
          L"href=\"javascript:activateImage('ID_view');\"><img src=\"talvik-res:///chat/image/ID\"/></a></div></div>"
          L"</div>"}},
        {"location",
         [](auto& items) { return items.Location(L"Table Mountain"); },
         {L"</span></div><div class=\"content\"><a href=\"#\" onclick=\"openMap('ID');\"><p>Table Mountain</p></a>"
          L"</div></div>"}},
        {"location without a place",
         [](auto& items) { return items.Location(L""); },
         {L"<a href=\"#\" onclick=\"openMap('ID');\"><p>Shared location</p></a>"}},
        {"channel event",
         [](auto& items) { return items.ChannelEvent(L"alice"); },
         {L"<div id=\"ID_arr\" class=\"ts_out_icon\">", L"<div class=\"content text_ch_mgmt\"><p>"}},
        {"unknown kind", [](auto& items) { return items.Unknown(); }, {L"</span></div></div>"}},
    };
    for (const KindCase& c : cases) {
        // ChatItems is a protected base: the conversion to it is allowed here, inside the test,
        // and the functions in the table make their items through that reference.
        const auto item = c.make(*this);
        const std::wstring div = Div(item);
        for (const auto& fragment : c.fragments) {
            EXPECT_NE(div.find(WithId(fragment, Id(*item))), std::wstring::npos) << c.name << "\n" << WideToUtf8(div);
        }
        EXPECT_NE(div.find(L"<span class=\"timestamp\">" + Time(*item) + L"</span></div>"), std::wstring::npos)
            << c.name;
    }
}

TEST_F(MessageRenderingTest, AnEventShowsItsSentenceAndAnUnknownKindNoBody) {
    const auto event = ChannelEvent(L"alice");
    std::wstring sentence;
    conversation::EscapeHtml(event->GetDisplayText(m_clock, false, true), sentence);
    // An empty sentence would let the next check pass for an event that shows nothing.
    ASSERT_FALSE(sentence.empty());
    EXPECT_TRUE(Div(event).ends_with(L"<div class=\"content text_ch_mgmt\"><p>" + sentence + L"</p></div></div>"));
    // The class name "content" appears in the other kinds' bodies, so its absence means that there
    // is no body.
    EXPECT_EQ(Div(Unknown()).find(L"content"), std::wstring::npos);
}

struct AuthorCase {
    const char* name;
    std::function<std::shared_ptr<CHistoryItem>(conversation_test::ChatItems&)> make;
    std::wstring author;
};

TEST_F(MessageRenderingTest, TheAuthorIsYouTheSpeakerOrTheContact) {
    // Own messages read "You" in a channel too. For received ones a channel names the speaker and
    // a direct chat the contact, by display name if there is one and by plain name otherwise.
    const AuthorCase cases[] = {
        {"own direct", [](auto& items) { return items.Sent(L"x"); }, L"You"},
        {"own in a channel", [](auto& items) { return items.Sent(L"x", items.m_night.get()); }, L"You"},
        {"channel, display name", [](auto& items) { return items.Received(L"x", items.m_night, L"carl", L"Carl C"); },
         L"Carl C"},
        {"channel, name only", [](auto& items) { return items.Received(L"x", items.m_night, L"carl"); }, L"carl"},
        {"direct, display name", [](auto& items) { return items.Received(L"x"); }, L"Bob B"},
        {"direct, name only", [](auto& items) { return items.Received(L"x", items.m_dave); }, L"dave"},
    };
    for (const AuthorCase& c : cases) {
        // Anchored by the tags on both sides, so that a name with something before or after it
        // does not match.
        EXPECT_NE(Div(c.make(*this)).find(L"\"><span>" + c.author + L"</span></div></div>"), std::wstring::npos)
            << c.name;
    }
}

struct IconCase {
    const char* name;
    bool channel;
    bool incoming;
    const char* serverId;
    std::uint32_t status;
    const wchar_t* icon;
};

TEST_F(MessageRenderingTest, TheStatusIconFollowsDirectionAndDelivery) {
    // In a channel, or without a server id, an outgoing message gets the plain icon whatever its
    // delivery. With an id it is pending until bit 16 or 32 is set, so 8 is still pending. An
    // incoming message is pending at 255, while 16 and 0 give the plain icon.
    const IconCase cases[] = {
        {"channel in", true, true, "s1", 0, L"ts_inc_icon"},
        {"channel out, unsettled", true, false, "s1", 8, L"ts_out_icon"},
        {"out, no server id", false, false, "", 8, L"ts_out_icon"},
        {"out, delivered", false, false, "s1", 16, L"ts_out_icon"},
        // Viewed counts as delivered too.
        {"out, viewed", false, false, "s1", 32, L"ts_out_icon"},
        {"out, sent", false, false, "s1", 8, L"ts_out_pending_icon"},
        {"out, sending", false, false, "s1", 4, L"ts_out_pending_icon"},
        {"in, pending", false, true, "s1", 255, L"ts_inc_pending_icon"},
        {"in, other", false, true, "s1", 16, L"ts_inc_icon"},
        {"in, none", false, true, "s1", 0, L"ts_inc_icon"},
    };
    for (const IconCase& c : cases) {
        std::shared_ptr<CHistoryItem> item;
        if (c.incoming) {
            item = c.channel ? Received(L"x", m_night, L"carl") : Received(L"x");
        } else {
            item = c.channel ? Sent(L"x", m_night.get()) : Sent(L"x");
        }
        // Set before both checks, as the class is asked for directly and then looked for in the
        // markup.
        item->SetUniqueServerId(c.serverId);
        item->SetDeliveryStatus(c.status);
        EXPECT_EQ(GetStatusIconClass(*item), c.icon) << c.name;
        EXPECT_NE(Div(item).find(L"_arr\" class=\"" + std::wstring(c.icon) + L"\">"), std::wstring::npos) << c.name;
    }
}

TEST_F(MessageRenderingTest, UnreadItemsButVoiceJoinTheShownUnreadSet) {
    const auto voice = Voice(1000);
    const auto text = Received(L"new");
    const auto read = Received(L"old");
    voice->SetRead(false);
    text->SetRead(false);
    read->SetRead(true);
    // Voice is marked unread in the markup like the text, but does not join the set.
    EXPECT_TRUE(Div(voice).starts_with(L"<div class=\"message unread\" id="));
    EXPECT_TRUE(Div(text).starts_with(L"<div class=\"message unread\" id="));
    EXPECT_TRUE(Div(read).starts_with(L"<div class=\"message\" id="));
    // An assertion, since the next line reads the first entry, which an empty set does not have.
    ASSERT_EQ(m_shownUnread.size(), 1u);
    EXPECT_EQ(m_shownUnread.begin()->second, text);
}

TEST_F(MessageRenderingTest, OutsideTextsAreEscapedWhereverTheyStand) {
    const std::wstring hostile = L"<b>&\"'";
    const std::wstring shown = L"&lt;b&gt;&amp;&quot;'";
    // The same string serves as message text, speaker's name and display name, so one item covers
    // the author and the body. The apostrophe is expected to stay.
    const auto text = Received(hostile, m_night, hostile, hostile);
    EXPECT_NE(Div(text).find(L"<span>" + shown + L"</span>"), std::wstring::npos);
    EXPECT_NE(Div(text).find(L"<p>" + shown + L"</p>"), std::wstring::npos);
    EXPECT_NE(Div(Location(hostile)).find(L"<p>" + shown + L"</p>"), std::wstring::npos);
    // The name stands inside a longer sentence, so it is looked for without tags around it. The
    // last check makes sure that the raw form does not appear elsewhere in the div.
    EXPECT_NE(Div(ChannelEvent(hostile)).find(shown), std::wstring::npos);
    EXPECT_EQ(Div(ChannelEvent(hostile)).find(hostile), std::wstring::npos);
}

}  // namespace
