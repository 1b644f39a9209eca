#include <gtest/gtest.h>
#include <json/value.h>
#include <json/writer.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "foundation/vocabulary/TextConvert.h"
#include "platform/system/Json.h"
#include "tests/support/HeadlessChromium.h"
#include "tests/ui/conversation/ChatItems.h"
#include "ui/conversation/chat/ChatPage.h"

namespace {

std::string ReadScript(const std::string& name) {
    std::ifstream file(std::string(TALVIK_CHAT_TEST_SCRIPTS) + "/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string Compact(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

// A page of a conversation whose messages the contract script names (`ids`), run in headless Chromium with the
// recording window.external for 16 s of virtual time.
class ChatPageInChromiumTest : public ::testing::Test, protected conversation_test::ChatItems {
protected:
    static constexpr char kHostile[] = "<b>&\"' &amp;";

    void SetUp() override {
        if (!test::HeadlessChromium::IsInstalled()) {
            GTEST_SKIP() << "chromium is not installed (scripts/setup installs it)";
        }
    }

    conversation::ChatItems Conversation() {
        conversation::ChatItems items;
        for (int i = 0; i < 20; ++i) {
            items.push_back(Received(L"filler " + std::to_wstring(i)));
            items.back()->SetRead(true);
        }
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
            items.push_back(item);
        }
        m_event = items.back();
        return items;
    }

    Json::Value Run() {
        std::wstring page =
            conversation::ComposePage(conversation::PrepareTemplate(), Conversation(), L"Older messages", m_context);
        const std::wstring end = L"</body></html>";
        EXPECT_TRUE(page.ends_with(end));
        page.resize(page.size() - end.size());
        Json::Value ids;
        for (const auto& [name, id] : m_ids) {
            ids[name] = id;
        }
        const std::string html = WideToUtf8(page) + "<script type=\"application/json\" id=\"results\"></script>" +
                                 "<script>var ids = " + Compact(ids) + ";\n" + ReadScript("RecordingExternal.js") +
                                 ReadScript("ChatPageContract.js") + "</script></body></html>";
        const std::string dom = test::HeadlessChromium::DumpDom(html, {16000, 800, 600});
        Json::Value published;
        EXPECT_TRUE(plat::ParseJson(test::HeadlessChromium::ScriptText(dom, "results"), published)) << dom;
        return published;
    }

    // `expected` with every "{name}" replaced by that message's history id.
    std::string WithIds(std::string expected) const {
        for (const auto& [name, id] : m_ids) {
            const std::string token = "{" + name + "}";
            for (auto at = expected.find(token); at != std::string::npos; at = expected.find(token)) {
                expected.replace(at, token.size(), id);
            }
        }
        return expected;
    }

    std::map<std::string, std::string> m_ids;
    std::shared_ptr<CHistoryItem> m_event;
};

struct ContractCase {
    const char* function;
    const char* result;
};

TEST_F(ChatPageInChromiumTest, EveryFunctionDoesItsPartWithAndWithoutItsElement) {
    const Json::Value published = Run();
    const ContractCase cases[] = {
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
    for (const ContractCase& c : cases) {
        EXPECT_EQ(Compact(published["results"][c.function]), WithIds(c.result)) << c.function;
    }
}

TEST_F(ChatPageInChromiumTest, OutsideTextsShowLiterallyAndTheHeartBeatsEveryFiveSeconds) {
    const Json::Value published = Run();
    const std::string event = WideToUtf8(m_event->GetDisplayText(m_clock, false, true));
    Json::Value literal(Json::arrayValue);
    for (const std::string& text : {std::string(kHostile), std::string(kHostile), std::string(kHostile), event}) {
        literal.append(text);
    }
    EXPECT_EQ(Compact(published["results"]["literalTexts"]), Compact(literal));
    std::string beats;
    for (const Json::Value& call : published["calls"]) {
        if (call[0].asString() == "HeartBeat") {
            beats += std::to_string(call[1].asInt() / 1000) + " ";
        }
    }
    EXPECT_EQ(beats, "5 10 15 ");
}

}  // namespace
