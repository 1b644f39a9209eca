#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "app/CMainFrameImpl.h"
#include "commands/CPostOffice.h"
#include "commands/IPostage.h"
#include "foundation/CLanguageMngWin32.h"
#include "platform/kernel/VirtualClock.h"
#include "tests/support/LogSink.h"
#include "tests/support/TempFolder.h"

namespace test {

// The controller without windows, with what a test chooses for the frame's answers.
class TestController : public CMainFrameImpl {
public:
    explicit TestController(const std::string& serverConfigText) : CMainFrameImpl(serverConfigText) {}

    std::vector<std::uint8_t> LoadCertificate(bool /*primary*/) override { return {}; }
    bool HasNetworkAdapter() override { return adapter; }
    std::uint32_t RandomBelow(std::uint32_t bound) override {
        return random >= 0 ? static_cast<std::uint32_t>(random) : CMainFrameImpl::RandomBelow(bound);
    }
    void PostRefreshStatus() override { ++refreshes; }
    void ShowContactNotification(int kind, const std::wstring& text) override {
        CMainFrameImpl::ShowContactNotification(kind, text);
        std::lock_guard<std::mutex> guard(m_notificationsLock);
        m_notifications.emplace_back(kind, text);
    }
    std::vector<std::pair<int, std::wstring>> Notifications() const {
        std::lock_guard<std::mutex> guard(m_notificationsLock);
        return m_notifications;
    }
    std::size_t PostageCount() const {
        const auto office = GetPostOffice();
        return office ? office->Count() : 0;
    }
    // In place of the language of the settings.
    void UseLanguage(std::shared_ptr<LNG::CLanguageMngWin32> language) {
        m_settingsGroup.language = std::move(language);
    }

    // A session job of the test's own counts as running besides the controller's.
    bool IsSessionJobRunning() override { return sessionJob || CMainFrameImpl::IsSessionJobRunning(); }
    void StopTransmit() override {
        ++transmissionEnds;
        CMainFrameImpl::StopTransmit();
    }
    void OnSignedInToSupernode(bool reconnect, bool kept) override {
        if (reconnect && kept) {
            ++keptSessions;
        }
        CMainFrameImpl::OnSignedInToSupernode(reconnect, kept);
    }

    // Every job is kept before it runs, so that a test can count the requests of a kind; while `holdJobs` is set
    // none runs, as if the service never answered.
    bool PostNetworkJob(const std::shared_ptr<CNetworkJob>& job) override {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_jobs.push_back(job);
        }
        if (onPost) {
            onPost(job);
        }
        return holdJobs || CMainFrameImpl::PostNetworkJob(job);
    }
    template <class Job>
    std::size_t Posted() const {
        std::lock_guard<std::mutex> guard(m_mutex);
        std::size_t count = 0;
        for (const auto& job : m_jobs) {
            count += dynamic_cast<Job*>(job.get()) != nullptr ? 1 : 0;
        }
        return count;
    }
    bool PlayNotificationSound(int kind) override {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_sounds.push_back(kind);
        }
        return CMainFrameImpl::PlayNotificationSound(kind);
    }
    std::vector<int> Sounds() const {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_sounds;
    }
    void ReleaseTalkButton() override { ++talkReleases; }
    // A test frame shows the sign-in errors in its panel; set before the first sign-in, any thread calls it.
    void NotifySignInDialog(int code, bool retry) override {
        if (onSignInError) {
            onSignInError(code, retry);
        }
    }
    void OnTextMessageReceived(const std::shared_ptr<BUDDY_::CItem>& item, const std::wstring& author,
                               const std::wstring& fullName, const std::wstring& text, std::uint32_t id,
                               const std::string& eid, const std::string& uid, std::int64_t sentTime,
                               std::int64_t timestamp,
                               const std::shared_ptr<CCrosslinkMsgDetails>& crosslink) override {
        CMainFrameImpl::OnTextMessageReceived(item, author, fullName, text, id, eid, uid, sentTime, timestamp,
                                              crosslink);
        std::lock_guard<std::mutex> guard(m_mutex);
        m_receivedTexts.push_back(text);
    }
    std::vector<std::wstring> ReceivedTexts() const {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_receivedTexts;
    }
    // The texts sent, as their reports came: true for each delivered.
    void OnTextMessageSent(const std::shared_ptr<IPostage>& content) override {
        CMainFrameImpl::OnTextMessageSent(content);
        std::lock_guard<std::mutex> guard(m_mutex);
        m_sentTexts.push_back(content && content->GetState() == IPostage::kDelivered);
    }
    std::vector<bool> SentTexts() const {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_sentTexts;
    }
    // The frame's send-call-alert dialog, when a test gives one.
    bool AskCallAlert(const std::shared_ptr<BUDDY_::CItem>& item, std::wstring& text, bool& repeat,
                      int& level) override {
        return askCallAlert ? askCallAlert(item, text, repeat, level)
                            : CMainFrameImpl::AskCallAlert(item, text, repeat, level);
    }
    bool HasVox() override { return vox || CMainFrameImpl::HasVox(); }
    // Signed in, the contact list tells of the radio-gateway mode; a test says so here instead.
    bool IsGatewayMode() override { return gateway || CMainFrameImpl::IsGatewayMode(); }
    bool StartRecording(bool on) override {
        recordingStarts += on ? 1 : 0;
        return CMainFrameImpl::StartRecording(on);
    }
    CConditionGate& Gate() { return *m_voice.gate; }
    // What a logon gives a session: the user's history.
    void MakeUserHistory() { MakeHistoryManager(); }

    bool adapter = true;
    std::function<void(const std::shared_ptr<CNetworkJob>& job)> onPost;
    std::function<void(int code, bool retry)> onSignInError;
    std::function<bool(const std::shared_ptr<BUDDY_::CItem>& item, std::wstring& text, bool& repeat, int& level)>
        askCallAlert;
    // The random number behind the cookie; negative leaves it to the controller.
    int random = -1;
    std::atomic<bool> sessionJob{false};
    std::atomic<int> transmissionEnds{0};
    // The supernode sign-ins completed by a reconnect that kept the session.
    std::atomic<int> keptSessions{0};
    std::atomic<int> refreshes{0};
    std::atomic<bool> holdJobs{false};
    // Whether voice activation is configured.
    bool vox = false;
    std::atomic<bool> gateway{false};
    std::atomic<int> talkReleases{0};
    std::atomic<int> recordingStarts{0};

private:
    mutable std::mutex m_notificationsLock;
    std::vector<std::pair<int, std::wstring>> m_notifications;
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<CNetworkJob>> m_jobs;
    std::vector<int> m_sounds;
    std::vector<std::wstring> m_receivedTexts;
    std::vector<bool> m_sentTexts;
};

// A controller of its own root folder, on the virtual clock, whose log lines a sink records.
class ControllerFixture : public ::testing::Test {
protected:
    // The server configuration of the tests: a network without reachable servers.
    static constexpr const char* kServers = R"({"network":"talvik"})";

    ~ControllerFixture() override;

    // Made and set up as the main window does, up to its Init.
    TestController& MakeController(const std::string& servers = kServers);
    // The settings folder the controller of `servers` uses.
    std::filesystem::path SettingsFolder(const std::string& servers = kServers);
    // Writes the settings file of that folder before the controller reads it.
    void WriteSettings(const std::string& json, const std::string& servers = kServers);
    // Moves the clock by one second and runs the controller's tick, `count` times.
    void Ticks(int count);
    std::size_t Logged(const std::wstring& text) const { return m_sink->Count(text); }
    // Runs `body` on a thread of the layer while the clock moves whenever every thread is idle, so that the waits
    // of a teardown end; false when it did not end within ten virtual minutes.
    bool OnLayer(const std::function<void()>& body);
    // Stops and releases the controller as the main window's destructor does.
    void ReleaseController();
    // From now on the jobs the controller posts on the network job runner are recorded.
    void RecordPostedJobs();
    void ForgetPostedJobs();
    // For each recorded job of class `Job`, the request bodies it had queued when it was posted.
    template <class Job>
    std::vector<std::string> PostedBodies() const {
        return PostedBodiesOf(typeid(Job));
    }

    std::vector<std::string> PostedBodiesOf(const std::type_info& type) const;

    IsolatedRoot m_root;
    plat::ScopedVirtualClock m_clock;
    std::shared_ptr<LogSink> m_sink = std::make_shared<LogSink>();
    std::unique_ptr<TestController> m_controller;

private:
    struct PostedJob {
        std::type_index type;
        std::string bodies;
    };

    mutable std::mutex m_postedLock;
    std::vector<PostedJob> m_posted;
};

}  // namespace test
