/*
 * Builds the page on which a contract script exercises the chat page's functions, together with
 * the values expected of it. Conversation creates the messages and records the named ones, and
 * Page composes them and embeds their ids for the script. WithIds puts the same ids into an
 * expected result. Page calls Conversation itself, so WithIds and LiteralTexts must come after it:
 * they read the ids and the event it leaves behind.
 */
#include "tests/ui/conversation/ChatContract.h"

#include <json/writer.h>

#include <fstream>
#include <sstream>

#include "foundation/vocabulary/TextConvert.h"

namespace conversation_test {

const std::vector<ContractCase>& ContractCases() {
    static const std::vector<ContractCase> cases = {
        {"notifyReadStateChanged", R"(["message","message unread"])"},
        {"setMsgReceipt", R"("ts_out_pending_icon")"},
        {"updatePlaybackStatus", R"(["btn_stop_audio","btn_play_audio"])"},
        {"appendNewMsg", R"(["appended","new"])"},
        {"recreateExistingMessage", R"([true,"again","absent",1])"},
        {"insertOlderMsgs", R"(["older1","","older2","none"])"},
        {"activateMap", R"(["none",true])"},
        {"activateImage", R"([["image_release","image_container"],[["RequestInteractive","{image}",""]],)"
                          R"([["RequestInteractive","{image}",""]],[]])"},
        {"playButton", R"([["StartPlayback","{voice}"]])"},
        {"openMap", R"([["RequestInteractive","{location}","browser"]])"},
        {"requestInteractiveMap", R"([["RequestInteractive","{location}",""]])"},
        {"openEmbeddedLink", R"([["OpenEmbeddedLink","https://a.example/?x=1&y=2"]])"},
        {"scrollDownTo", R"([true,true])"},
        {"removeElementById", R"(["ok",null,null])"},
        {"unreadDot", R"("34px")"},
        {"narrowUnreadDot", R"("46px")"},
    };
    return cases;
}

conversation::ChatItems ChatContract::Conversation() {
    conversation::ChatItems items;
    // Twenty fillers come first and nine named messages follow, 29 in all.
    for (int i = 0; i < 20; ++i) {
        items.push_back(Received(L"filler " + std::to_wstring(i)));
        items.back()->SetRead(true);
    }
    // The text holds a tag, both kinds of quote, a bare ampersand and a ready-made entity, so
    // escaping it too little or twice changes what is shown.
    const std::wstring hostile = Utf8ToWide(kHostile);
    const std::pair<const char*, std::shared_ptr<CHistoryItem>> named[] = {
        {"text", Received(L"hello")},
        {"second", Sent(L"second")},
        {"voice", Voice(1500)},
        {"image", Image()},
        {"location", Location(L"Harbour")},
        {"link", Received(L"see https://a.example/?x=1&y=2")},
        {"hostile", Received(hostile, m_night, hostile, hostile)},
        {"hostilePlace", Location(hostile)},
        {"hostileEvent", ChannelEvent(hostile)},
    };
    for (const auto& [name, item] : named) {
        m_ids[name] = item->GetHistoryId();
        m_items[name] = item;
        items.push_back(item);
    }
    // Relies on hostileEvent being the last entry of the table above; an entry added after it
    // would become the event instead.
    m_event = items.back();
    return items;
}

std::string ChatContract::Page(const std::string& prelude, const std::string& epilogue) {
    std::wstring page =
        conversation::ComposePage(conversation::PrepareTemplate(), Conversation(), L"Older messages", m_context);
    const std::wstring end = L"</body></html>";
    // The closing tags are cut off so that the scripts land inside the body, and are put back at
    // the end.
    if (page.ends_with(end)) {
        page.resize(page.size() - end.size());
    }
    Json::Value ids;
    for (const auto& [name, id] : m_ids) {
        ids[name] = id;
    }
    // A script runs as soon as it is parsed, so the results element has to stand before it. The
    // ids and the prelude come ahead of the contract script, which can then use both while it
    // loads.
    return WideToUtf8(page) + "<script type=\"application/json\" id=\"results\"></script>" +
           "<script>var ids = " + Compact(ids) + ";\n" + prelude + ReadScript("ChatPageContract.js") + epilogue +
           "</script></body></html>";
}

std::string ChatContract::WithIds(std::string expected) const {
    for (const auto& [name, id] : m_ids) {
        const std::string token = "{" + name + "}";
        // Each search starts again from the front, which ends because a history id does not
        // contain the token it replaces.
        for (auto at = expected.find(token); at != std::string::npos; at = expected.find(token)) {
            expected.replace(at, token.size(), id);
        }
    }
    return expected;
}

Json::Value ChatContract::LiteralTexts() const {
    const std::string event = WideToUtf8(m_event->GetDisplayText(m_clock, false, true));
    Json::Value literal(Json::arrayValue);
    // The event's text is asked of the item, so it follows the item's own wording.
    for (const std::string& text : {std::string(kHostile), std::string(kHostile), std::string(kHostile), event}) {
        literal.append(text);
    }
    return literal;
}

std::string ReadScript(const std::string& name) {
    std::ifstream file(std::string(TALVIK_CHAT_TEST_SCRIPTS) + "/" + name);
    std::stringstream text;
    // A file that cannot be opened gives an empty string, not an error.
    text << file.rdbuf();
    return text.str();
}

std::string Compact(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    // An empty indentation makes the writer put everything on one line without spaces, the form in
    // which the contract cases are written.
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

}  // namespace conversation_test
