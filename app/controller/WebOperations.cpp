#include <functional>

#include "app/controller/CClientCore.h"
#include "foundation/OpenUrl.h"
#include "net/CBindConsequence.h"
#include "net/CFakeNetworkJob.h"
#include "net/CGoogleAnalyticsApi.h"
#include "net/CServers.h"
#include "session/CWebApiClient.h"
#include "session/WebHostAddress.h"

// The service's web pages and the usage analytics. The web API client asks the web host synchronously, so it is used
// only in jobs on the network job runner's thread, one at a time, and never on the thread that asked.
namespace controller {

namespace {

// The web session id opens the user's account: it goes only to the service's own web host, and only over https.
bool MayCarrySessionId(const CServers& servers, const std::wstring& url) {
    const session::WebHostAddress web = session::ParseWebHost(servers.GetWebHost());
    return web.secure && !web.host.empty() && session::IsSecureLink(url) && session::LinkHost(url) == web.host;
}

}  // namespace

bool CClientCore::PostNetworkCall(std::function<void(bool ran)> call) {
    return PostNetworkJob(std::make_shared<CFakeNetworkJob>(std::make_unique<CBindConsequence>(
        [call = std::move(call)](const std::shared_ptr<CNetworkJob>& /*job*/, bool ran) { call(ran); })));
}

void CClientCore::TellWebApiClientOfUser() {
    PostNetworkCall([this](bool ran) {
        if (!ran) {
            return;
        }
        if (!m_session.webApi) {
            m_session.webApi = std::make_shared<CWebApiClient>(this);
        } else {
            m_session.webApi->OnUserChanged();
        }
    });
}

void CClientCore::OpenLink(const std::wstring& url) {
    const bool posted = MayCarrySessionId(*m_settingsGroup.servers, url) && PostNetworkCall([this, url](bool ran) {
                            std::wstring link = url;
                            if (ran && m_session.webApi) {
                                m_session.webApi->MakeAuthenticatedUrl(link);
                            }
                            OpenUrl(link);
                        });
    if (!posted) {
        OpenUrl(url);
    }
}

void CClientCore::TrackException(const std::string& text, bool fatal) {
    m_settingsGroup.analytics->TrackException(text, fatal);
}

void CClientCore::TrackEvent(const std::string& category, const std::string& action, const std::string& label,
                             int value) {
    m_settingsGroup.analytics->TrackEvent(category, action, label, value);
}

}  // namespace controller
