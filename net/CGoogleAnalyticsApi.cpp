/*
 * Turns usage calls into form-encoded hits and sends them from one executor thread. StartSession
 * builds the parameters common to a session's hits, and the track methods append their own part
 * and post the result. The session mutex guards those parameters and also fixes the order of
 * posting. Non-empty parameters are what marks a session as open. The HTTP wrapper is used by
 * SendHit alone, on the executor's thread, and so needs no lock.
 */
#include "net/CGoogleAnalyticsApi.h"

#include "client/CClient.h"
#include "foundation/CJob.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/HexMd5.h"
#include "foundation/SystemInfo.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CHttpWrapper.h"
#include "net/UrlEncode.h"
#include "platform/kernel/Sync.h"

namespace {

// True only when the proxy is both switched on and named; without a client or settings it is
// false.
bool ProxyConfigured(CClient* client) {
    const auto settings = client ? client->GetSettings() : nullptr;
    return settings && settings->GetProxyEnable() && !settings->GetProxyServer().empty();
}

// Runs on the executor after every hit posted before it, and tells so.
class QueueDrained : public ASYNC::CJob {
public:
    explicit QueueDrained(plat::HANDLE event) : m_event(event) {}
    void Execute() override { plat::SetEvent(m_event); }

private:
    plat::HANDLE m_event;
};

}  // namespace

CGoogleAnalyticsApi::CGoogleAnalyticsApi(CClient* client, const WebServiceSettings& settings)
    : m_client(client),
      m_version(WideToUtf8(GetModuleVersionString(false))),
      m_applicationName(WideToUtf8(GetAppShortName())),
      m_clientId(HashWithPrefix("qmx.", client ? client->GetDeviceId() : std::string())),
      m_userAgent(BuildUserAgent()),
      m_trackingId(settings.analyticsTrackingId),
      m_executor(client ? client->GetLog() : nullptr),
      m_sendUserAgent(ProxyConfigured(client)),
      m_configured(!settings.analyticsHost.empty() && !settings.analyticsTrackingId.empty()) {
    m_wrapper = std::make_unique<CHttpWrapper>(client, Utf8ToWide(settings.analyticsHost), true);
    m_wrapper->SetUserAgent(m_userAgent);
    // Started last, because SendHit uses the wrapper from the executor's thread.
    m_executor.Start();
}

CGoogleAnalyticsApi::~CGoogleAnalyticsApi() {
    // The user id is empty until the first StartSession. If that session has already ended,
    // EndSession posts nothing.
    if (!m_userId.empty() && !m_clientId.empty()) {
        EndSession();
    }
    const plat::HANDLE drained = plat::CreateEvent(true, false);
    // The wait is entered only when the job was accepted; otherwise nothing would set the event
    // and the destructor would hang.
    if (m_executor.IsRunning() && m_executor.Post(std::make_shared<QueueDrained>(drained))) {
        plat::WaitForSingleObject(drained, plat::INFINITE);
    }
    // Closed only after the wait, since the queued job holds the bare handle.
    plat::CloseHandle(drained);
    m_executor.Stop(true);
}

void CGoogleAnalyticsApi::StartSession() {
    const std::lock_guard lock(m_sessionMutex);
    // Must come before the user id and parameters are replaced, so that the closing hit still
    // carries the old session's. The private method is called because EndSession would lock the
    // same non-recursive mutex again.
    EndOpenSession();
    m_userId = HashWithPrefix("pwrk.", m_client ? m_client->GetUsername() : std::string());
    m_sessionParameters = "v=1&tid=" + UrlEncode(m_trackingId) + "&aip=1&ds=app" + "&cid=" + UrlEncode(m_clientId) +
                          "&uid=" + UrlEncode(m_userId) + "&an=" + UrlEncode(m_applicationName) +
                          "&av=" + UrlEncode(m_version);
    // Decided once at construction: with a proxy configured, the agent text also travels inside
    // the hit.
    if (m_sendUserAgent) {
        m_sessionParameters += "&ua=" + UrlEncode(m_userAgent);
    }
    PostPageview("/");
}

void CGoogleAnalyticsApi::EndSession() {
    const std::lock_guard lock(m_sessionMutex);
    EndOpenSession();
}

void CGoogleAnalyticsApi::TrackPageview(const std::string& path) {
    const std::lock_guard lock(m_sessionMutex);
    PostPageview(path);
}

void CGoogleAnalyticsApi::TrackEvent(const std::string& category, const std::string& action, const std::string& label,
                                     int value) {
    // Built outside the lock, as it depends on the arguments alone.
    std::string hit = "&t=event&ec=" + UrlEncode(category) + "&ea=" + UrlEncode(action);
    if (!label.empty()) {
        hit += "&el=" + UrlEncode(label);
    }
    if (value > 0) {
        hit += "&ev=" + std::to_string(value);
    }
    // Marks the event as a non-interaction hit in the measurement protocol.
    hit += "&ni=1";
    const std::lock_guard lock(m_sessionMutex);
    Post(m_sessionParameters + hit);
}

void CGoogleAnalyticsApi::TrackException(const std::string& description, bool fatal) {
    const std::string hit = "&t=exception&exd=" + UrlEncode(description) + (fatal ? "&exf=1" : "&exf=0");
    const std::lock_guard lock(m_sessionMutex);
    Post(m_sessionParameters + hit);
}

std::string CGoogleAnalyticsApi::BuildUserAgent() {
    std::string agent = "Mozilla/5.0 (Windows NT ";
    if (IsRunningOnWine()) {
        agent += "5.0; WINE; ";
    } else {
        const unsigned code = GetWindowsVersionCode();
        // The code holds major and minor version as one number: 61 gives "6.1" and 100 gives
        // "10.0".
        agent += std::to_string(code / 10) + "." + std::to_string(code % 10) + "; ";
        if (IsWow64()) {
            agent += "WOW64; ";
        }
    }
    return agent + "Trident/7.0; rv:11.0) like Gecko";
}

std::string CGoogleAnalyticsApi::HashWithPrefix(const std::string& prefix, const std::string& value) {
    const std::string text = prefix + value;
    return Md5Hex(text.data(), text.size());
}

void CGoogleAnalyticsApi::EndOpenSession() {
    if (!m_sessionParameters.empty()) {
        // Added to the stored parameters so that the page view below carries the end mark.
        // Clearing them afterwards closes the session, and a second end does nothing.
        m_sessionParameters += "&sc=end";
        PostPageview("/");
        m_sessionParameters.clear();
    }
}

void CGoogleAnalyticsApi::PostPageview(const std::string& path) {
    if (!m_sessionParameters.empty()) {
        Post(m_sessionParameters + "&t=pageview&dp=" + UrlEncode(path));
    }
}

// Posted in the order made, since every caller posts under the session lock. Without an analytics host and
// tracking id nothing is sent.
void CGoogleAnalyticsApi::Post(const std::string& hit) {
    if (!m_configured) {
        return;
    }
    // The queued call holds a bare pointer to this object, which is why the destructor drains the
    // queue before the members go.
    m_executor.Post(std::make_shared<ASYNC::CSimpleCall1<CGoogleAnalyticsApi, void, std::string>>(
        this, &CGoogleAnalyticsApi::SendHit, hit));
}

void CGoogleAnalyticsApi::SendHit(std::string hit) {
    // Filled in by PostForm and then dropped: a failed hit is neither reported nor repeated.
    int status = 0;
    std::string response;
    m_wrapper->PostForm(L"/collect", hit, status, response);
}
