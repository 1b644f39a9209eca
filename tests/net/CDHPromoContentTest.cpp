/*
 * Exercises the promotion text from its three sources: the file saved in the settings folder, the
 * built-in resource and the download. The fixture supplies a key, a message window and a running
 * serial dispatcher, and a local TLS server answers the promotion url. A download posts a message
 * to the window, and the content changes when ApplyDownloaded is called afterwards. Content is
 * signed over a text rebuilt from the JSON, so the helpers build, sign and sometimes spoil such
 * documents.
 */
#include "net/CDHPromoContent.h"

#include <gtest/gtest.h>
#include <json/writer.h>

#include <filesystem>
#include <memory>
#include <string>

#include "foundation/CAsyncExecutor.h"
#include "foundation/CLanguageMngWin32.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/PathText.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CNetworkSerialDispatcher.h"
#include "net/CRsa.h"
#include "platform/kernel/VirtualClock.h"
#include "platform/system/Json.h"
#include "platform/system/Resources.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "tests/net/SecureWebServer.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ProxyProcess.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestKeys.h"
#include "tests/support/VirtualTime.h"

using test::HttpReply;
using test::HttpRequestRecord;
using test::TextReply;

namespace {

constexpr plat::UINT kPromoReady = plat::WM_APP + 7;
constexpr const char* kPromoUrl = "https://promo.example/promo.json";

Json::Value Texts(std::initializer_list<std::pair<const char*, const char*>> texts) {
    Json::Value object(Json::objectValue);
    for (const auto& [language, text] : texts) {
        object[language] = text;
    }
    return object;
}

// A promotion JSON signed with the tests' key.
std::string SignedPromo(Json::Value root) {
    // The text to sign is taken before "sign" is added, because a signature cannot cover itself.
    const std::string signedText = net::PromotionSignedText(root);
    root["sign"] = test::SharedKeyPair(1024)->Sign(signedText.data(), signedText.size());
    return Json::writeString(Json::StreamWriterBuilder(), root);
}

// Content holding an ill-formed UTF-8 byte, signed over the text the parser would rebuild from it.
std::string IllFormedPromo() {
    // The byte D2 opens a two-byte UTF-8 sequence, but the "s" after it cannot continue one, so
    // the text is ill-formed.
    const std::string members = "\"app\":{\"en\":\"Fr\xD2sh news\"},\"gateway\":{\"en\":\"Fresh news\"}";
    Json::Value root;
    EXPECT_TRUE(plat::ParseJson("{" + members + "}", root, nullptr, plat::JsonSyntax::kStrict));
    const std::string signedText = net::PromotionSignedText(root);
    // Returns the original bytes and not the parsed value written out again, which would lose the
    // ill-formed byte.
    return "{" + members + ",\"sign\":\"" + test::SharedKeyPair(1024)->Sign(signedText.data(), signedText.size()) +
           "\"}";
}

std::string Promo(const char* appText, const Json::Value& orvan = Json::Value()) {
    Json::Value root;
    root["app"] = Texts({{"en", appText}});
    root["gateway"] = Texts({{"en", "Gateway news"}, {"de", "Gateway-Neuigkeiten"}});
    // A null value leaves the section out, while an empty object is not null and is written as an
    // empty section. The tests tell the two apart.
    if (!orvan.isNull()) {
        root["orvan"] = orvan;
    }
    return SignedPromo(root);
}

// A test chooses a built-in promotion with a resource override and a downloaded one with Serve,
// then either constructs the content directly, which takes no url, or calls Start to get one that
// downloads. RunDownloads advances the clock and returns how many notifications reached the
// window.
class PromoContentTest : public ::testing::Test {
protected:
    PromoContentTest() {
        test::ClearProxyEnvironment();
        m_client.SetResult("GetSettings", m_settings);
        m_client.SetResult("GetSerialDispatcher", m_runner);
        m_client.SetResult("IsGatewayMode", false);
        plat::WNDCLASS windowClass;
        windowClass.lpfnWndProc = plat::DefWindowProc;
        windowClass.lpszClassName = L"PromoContentTestWindow";
        plat::RegisterClass(&windowClass);
        // A message-only window is never shown; it exists to receive the posted notifications.
        m_window =
            plat::CreateWindowEx(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, plat::HWND_MESSAGE, 0, nullptr);
        // The dispatcher is itself a job of the executor, and network jobs run as long as it does.
        m_executor.Post(m_runner);
        m_executor.Start();
    }

    ~PromoContentTest() override {
        // The dispatcher has to be told to exit first, since the executor cannot become idle while
        // it runs. The window goes last, after the jobs that may post to it have stopped.
        m_runner->SetExiting();
        EXPECT_TRUE(test::RunUntil(
            *m_clock, [&] { return m_executor.IsIdle(); }, 10000));
        m_executor.Stop(true);
        plat::DestroyWindow(m_window);
    }

    void UseLanguage(const std::string& code) {
        const auto folder = m_root / "Lng";
        std::filesystem::create_directories(folder);
        // The content is the same for each code, so it is the file name that tells "de" from "fr".
        test::WriteFileBytes(folder / code, R"({"language":"Deutsch"})" + std::string(128, ' '));
        auto manager = std::make_shared<LNG::CLanguageMngWin32>(foundation::PathToText(folder), &m_client, L"");
        std::wstring wanted = Utf8ToWide(code);
        ASSERT_TRUE(manager->SetLanguage(wanted));
        m_client.SetResult("GetLanguage", manager);
    }

    std::shared_ptr<CDHPromoContent> Start() {
        return CDHPromoContent::Create(&m_client, m_window, kPromoReady, kPromoUrl);
    }

    void Serve(HttpReply reply) {
        const std::lock_guard lock(m_mutex);
        m_reply = std::move(reply);
    }

    int TakeMessages() {
        int count = 0;
        plat::MSG message;
        // The filter admits this one message for this window, and removing it makes the next call
        // count from zero.
        while (plat::PeekMessage(&message, m_window, kPromoReady, kPromoReady, plat::PM_REMOVE)) {
            ++count;
        }
        return count;
    }

    // Lets the runner work for two seconds, many passes more than the downloads need, and gives the notifications
    // posted meanwhile.
    int RunDownloads() {
        // The messages are collected after the clock has run, so the count covers the whole
        // interval.
        EXPECT_TRUE(test::RunFor(*m_clock, 2000));
        return TakeMessages();
    }

    std::filesystem::path SavedPath() const {
        return std::filesystem::path(m_settings->GetSettingsFolder()) / "DHPromo.json";
    }

    // The server is declared last and so destroyed first, while the mutex and the reply its
    // handler uses still exist. The settings need the client's log and therefore follow m_client.
    test::IsolatedRoot m_root;
    plat::ScopedVirtualClock m_clock;
    const plat::ScopedResourceOverride m_key{"PUBLIC_KEY", 469, test::SharedKeyPair(1024)->ExportPublicKey(false)};
    test::RecordingClient m_client;
    std::shared_ptr<CUserSettingsWin32> m_settings =
        std::make_shared<CUserSettingsWin32>(m_client.GetLog(), L"OrvanTeam", L"OrvanTeam");
    std::shared_ptr<CNetworkSerialDispatcher> m_runner = std::make_shared<CNetworkSerialDispatcher>();
    ASYNC::CAsyncExecutor m_executor{nullptr};
    plat::HWND m_window = nullptr;
    std::mutex m_mutex;
    // Until a test calls Serve, the promotion url answers 404 and a download changes nothing.
    HttpReply m_reply = TextReply("", 404);
    test::SecureWebServer m_server{[this](const HttpRequestRecord&) {
                                       const std::lock_guard lock(m_mutex);
                                       return m_reply;
                                   },
                                   {"promo.example"}};
};

TEST_F(PromoContentTest, TheTextOfTheLanguageElseEnglishOfTheModesSection) {
    Json::Value both;
    both["app"] = Texts({{"en", "News"}, {"de", "Neuigkeiten"}});
    both["gateway"] = Texts({{"en", "Gateway news"}, {"de", "Gateway-Neuigkeiten"}});
    // Each variant copies the full promotion and replaces only "app", so the gateway section stays
    // available for the gateway case.
    Json::Value englishOnly = both;
    englishOnly["app"] = Texts({{"en", "News"}});
    Json::Value germanOnly = both;
    germanOnly["app"] = Texts({{"de", "Neuigkeiten"}});
    const struct {
        const char* name;
        Json::Value promo;
        bool gateway;
        const wchar_t* text;
    } cases[] = {
        {"German", both, false, L"Neuigkeiten"},
        {"only English", englishOnly, false, L"News"},
        {"gateway mode", englishOnly, true, L"Gateway-Neuigkeiten"},
        {"only German", germanOnly, false, L"Neuigkeiten"},
    };
    UseLanguage("de");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_client.SetResult("IsGatewayMode", c.gateway);
        const plat::ScopedResourceOverride builtIn("TEXTDATA", 468, SignedPromo(c.promo));

        // A new object for each case, made after mode and resource are set, because the text is
        // loaded from what is in place then.
        EXPECT_EQ(CDHPromoContent(&m_client, m_window, kPromoReady).GetText(), c.text);
    }
    m_client.SetResult("IsGatewayMode", false);
    // Neither French nor English is present, and the result is empty: the German text is not used
    // as a substitute.
    const plat::ScopedResourceOverride noText("TEXTDATA", 468, SignedPromo(germanOnly));
    UseLanguage("fr");
    EXPECT_EQ(CDHPromoContent(&m_client, m_window, kPromoReady).GetText(), L"");
}

TEST_F(PromoContentTest, TheBannerIsClosableUnlessTheOptionsSayOtherwise) {
    Json::Value closeFalse;
    closeFalse["close"] = false;
    Json::Value closeText;
    // The string "false" counts like the boolean, so either form takes away the close button.
    closeText["close"] = "false";
    const struct {
        const char* name;
        std::string promo;
        bool closable;
    } cases[] = {
        {"no options", Promo("News"), true},
        {"empty options", Promo("News", Json::Value(Json::objectValue)), true},
        {"close false", Promo("News", closeFalse), false},
        {"close as text", Promo("News", closeText), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const plat::ScopedResourceOverride builtIn("TEXTDATA", 468, c.promo);
        CDHPromoContent content(&m_client, m_window, kPromoReady);
        EXPECT_EQ(content.GetText(), L"News");
        EXPECT_EQ(content.IsClosable(), c.closable);
    }
}

TEST_F(PromoContentTest, SavedContentComesFirstThenTheBuiltInOne) {
    const plat::ScopedResourceOverride builtIn("TEXTDATA", 468, Promo("Built in"));
    EXPECT_EQ(CDHPromoContent(&m_client, m_window, kPromoReady).GetText(), L"Built in");

    // The built-in override is still active, so this shows the saved file winning and not merely
    // being read.
    test::WriteFileBytes(SavedPath(), Promo("Saved"));
    EXPECT_EQ(CDHPromoContent(&m_client, m_window, kPromoReady).GetText(), L"Saved");

    // Broken JSON, an object without text or signature, and an array at the top level must each
    // fall back to the built-in content without an error.
    for (const char* refused : {"not json", "{}", "[1]"}) {
        test::WriteFileBytes(SavedPath(), refused);
        EXPECT_EQ(CDHPromoContent(&m_client, m_window, kPromoReady).GetText(), L"Built in") << refused;
    }
    // The last refused file is still on disk, so now both sources are unusable and the text is
    // empty.
    const plat::ScopedResourceOverride noBuiltIn("TEXTDATA", 468, "not json");
    EXPECT_EQ(CDHPromoContent(&m_client, m_window, kPromoReady).GetText(), L"");
}

TEST_F(PromoContentTest, NewSignedContentIsDownloadedTwiceTakenAndSaved) {
    const plat::ScopedResourceOverride builtIn("TEXTDATA", 468, Promo("Built in"));
    const std::string fresh = Promo("Fresh news", Json::Value(Json::objectValue));
    Serve(TextReply(fresh));
    const auto content = Start();
    // The clock has not been advanced yet, so the content starts from what is available locally.
    EXPECT_EQ(content->GetText(), L"Built in");

    // Each of the two downloads posts its own message.
    EXPECT_EQ(RunDownloads(), 2);

    EXPECT_EQ(m_server->RequestCount(), 2u);
    EXPECT_EQ(content->ApplyDownloaded(), L"Fresh news");
    // The body is saved byte for byte as received. Writing the parsed JSON again could change its
    // formatting.
    EXPECT_EQ(test::ReadFileBytes(SavedPath()), fresh);
    EXPECT_EQ(test::FileMode(SavedPath()), 0600u);
    // A fresh object finds the saved file, which shows that the news outlives the one that
    // downloaded it.
    EXPECT_EQ(CDHPromoContent(&m_client, m_window, kPromoReady).GetText(), L"Fresh news");
}

TEST_F(PromoContentTest, RefusedContentKeepsTheOldTextAndTheSavedFile) {
    const std::string saved = Promo("Old news");
    std::string tampered = Promo("Fresh news");
    // Replaces five characters by five, so the document remains valid JSON and only the signature
    // check can notice.
    tampered.replace(tampered.find("Fresh"), 5, "Frash");
    Json::Value badlySigned;
    badlySigned["app"] = Texts({{"en", "Fresh news"}});
    badlySigned["gateway"] = Texts({{"en", "Fresh news"}});
    badlySigned["sign"] = "AAAA";
    const struct {
        const char* name;
        std::string body;
    } cases[] = {
        {"one character changed", tampered},
        {"a bad signature", Json::writeString(Json::StreamWriterBuilder(), badlySigned)},
        {"not json", "<html>Fresh news</html>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteFileBytes(SavedPath(), saved);
        Serve(TextReply(c.body));
        // The server's count runs on through the cases, so the two requests are taken as a
        // difference.
        const std::size_t requests = m_server->RequestCount();
        const auto content = Start();

        // Refused bodies are announced as well: a notification says that a body arrived, not that
        // it is valid.
        ASSERT_EQ(RunDownloads(), 2);

        EXPECT_EQ(m_server->RequestCount() - requests, 2u);
        EXPECT_EQ(content->ApplyDownloaded(), L"Old news");
        // Loading again must still give the old text, which would fail if the refused body had
        // been written to disk.
        content->Refresh();
        EXPECT_EQ(content->GetText(), L"Old news");
        EXPECT_EQ(test::ReadFileBytes(SavedPath()), saved);
    }
}

// The signature covers the text as the parser rebuilds it, in which an ill-formed byte stands as a replacement
// character: such content must not pass as signed, since the service never signed those bytes.
TEST(PromotionParser, ContentThatIsNotUtf8IsRefusedAlthoughItsRebuiltTextIsSigned) {
    PromotionText result;
    const bool taken = net::ParsePromotion(
        IllFormedPromo(), L"en", false,
        [](const std::string& signedText, const std::string& signature) {
            // Verifies with the pair that signed the content, so the refusal cannot be put down to
            // a wrong key.
            return test::SharedKeyPair(1024)->VerifyData(signedText.data(), signedText.size(), signature.data(),
                                                         signature.size());
        },
        result);
    EXPECT_FALSE(taken);
    EXPECT_TRUE(result.text.empty());
}

TEST_F(PromoContentTest, AFailedDownloadNotifiesNothing) {
    const plat::ScopedResourceOverride builtIn("TEXTDATA", 468, Promo("Built in"));
    // The body is correctly signed, so the status 404 is the sole reason to ignore it.
    Serve(TextReply(Promo("Error page"), 404));
    const auto content = Start();

    EXPECT_EQ(RunDownloads(), 0);

    // A failure is not followed by the second request that a successful download gets.
    EXPECT_EQ(m_server->RequestCount(), 1u);
    // With nothing downloaded the call returns the current text and creates no file.
    EXPECT_EQ(content->ApplyDownloaded(), L"Built in");
    EXPECT_FALSE(std::filesystem::exists(SavedPath()));
}

}  // namespace
