/*
 * Signs the client's user in at a web host and adds the resulting sid to links.
 * MakeAuthenticatedUrl drives the work: it tests a held sid with CheckSession and, when none is
 * left, runs GetToken and then Login. That order matters, since GetToken stores the token that
 * Login signs and the sid that Login's request names. Until Login succeeds that sid is not signed
 * in, so it is dropped when Login fails. OnUserChanged ends the old user's session before it takes
 * over the new name.
 */
#include "session/CWebApiClient.h"

#include "client/CClient.h"
#include "foundation/ClientLog.h"
#include "foundation/vocabulary/CaseFold.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CHttpWrapper.h"
#include "net/CNetworkDispatcher.h"
#include "net/CRsa.h"
#include "net/CServers.h"
#include "net/UrlEncode.h"
#include "session/CNetworkVerifyToken.h"
#include "session/WebApiReply.h"
#include "session/WebHostAddress.h"

using session::WebApiReply;

namespace {

constexpr const wchar_t* kLogTagWebApi = L"OAPI";

session::WebHostAddress ConfiguredWebHost(CClient* client) {
    const std::shared_ptr<CServers> servers = client->GetServers();
    return session::ParseWebHost(servers ? servers->GetWebHost() : std::string());
}

template <class... Args>
void LogWebApi(CClient* client, const wchar_t* format, const Args&... args) {
    LogTagToClient(client, kLogTagWebApi, kLogError, format, args...);
}

}  // namespace

// Host and scheme are read once here, so a later change of the client's server settings does not
// reach this object.
CWebApiClient::CWebApiClient(CClient* client) : m_client(client), m_userName(client->GetUsername()) {
    const session::WebHostAddress address = ConfiguredWebHost(client);
    m_host = address.host;
    m_secure = address.secure;
    m_http = std::make_unique<CHttpWrapper>(client, m_host, address.secure);
}

CWebApiClient::~CWebApiClient() = default;

// An empty body also counts as success and leaves token, nonce and sid as they were. The call
// fails when the request fails or the body is not a JSON object.
bool CWebApiClient::GetToken() {
    int status = 0;
    std::string body;
    if (!m_http->Get(L"/user/gettoken", status, body)) {
        return false;
    }
    if (body.empty()) {
        return true;
    }
    const WebApiReply reply(body);
    if (reply.GetShape() == WebApiReply::Shape::kUnparsed) {
        LogWebApi(m_client, L"gettoken: json parser failure (%s)", Utf8ToWide(reply.GetErrors()));
        return false;
    }
    if (reply.GetShape() == WebApiReply::Shape::kNotObject) {
        LogWebApi(m_client, L"gettoken: json root type failure<%d>", reply.GetRootType());
        return false;
    }
    // A code other than 200 or a bad status is logged but does not end the call: the members below
    // are still read.
    if (const std::optional<int> code = reply.GetCode(); code && *code != 200) {
        LogWebApi(m_client, L"gettoken code : %d", *code);
    }
    if (reply.HasBadStatus()) {
        LogWebApi(m_client, L"gettoken status : %s", Utf8ToWide(*reply.GetStatus()));
    }
    // A member for which the reply yields no string keeps the value already held.
    m_token = reply.GetString("token").value_or(m_token);
    m_nonce = reply.GetString("nonce").value_or(m_nonce);
    m_sid = reply.GetString("sid").value_or(m_sid);
    return true;
}

// Needs the token and sid that GetToken stored. Without an RSA key the signature is empty and the
// form is still posted.
bool CWebApiClient::Login() {
    const std::shared_ptr<Crypt::CRsa> rsa = m_client->GetRsa();
    const std::string signature = rsa ? rsa->Sign(m_token.data(), m_token.size()) : std::string();
    if (const std::shared_ptr<CNetworkDispatcher> runner = m_client->GetDispatcher()) {
        runner->AddJob(std::make_shared<CNetworkVerifyToken>(m_client, m_token, signature, nullptr));
    }
    int status = 0;
    std::string body;
    // Both values are encoded because a raw '&', '=' or '+' in them would change how the form is
    // read.
    const std::string form = "username=" + UrlEncode(m_userName) + "&signature=" + UrlEncode(signature);
    if (!m_http->PostForm(L"/user/login?sid=" + Utf8ToWide(m_sid), form, status, body) || body.empty()) {
        return false;
    }
    const WebApiReply reply(body);
    if (reply.GetShape() == WebApiReply::Shape::kUnparsed) {
        LogWebApi(m_client, L"login: json parser failure (%s)", Utf8ToWide(reply.GetErrors()));
        return false;
    }
    if (reply.GetShape() == WebApiReply::Shape::kNotObject) {
        LogWebApi(m_client, L"login: json root type mismatch<%d>", reply.GetRootType());
        return false;
    }
    // Only the web host's explicit acceptance signs the sid in: a reply that names no code proves nothing.
    if (!reply.IsCode200()) {
        // A reply without a code is logged as 0.
        LogWebApi(m_client, L"login code : %d", reply.GetCode().value_or(0));
        return false;
    }
    if (reply.HasBadStatus()) {
        LogWebApi(m_client, L"login status : %s", Utf8ToWide(*reply.GetStatus()));
        return false;
    }
    return true;
}

// A failed request counts like a refused sid, so MakeAuthenticatedUrl then signs in afresh.
bool CWebApiClient::CheckSession() {
    int status = 0;
    std::string body;
    return m_http->Get(L"/user/get/max/1?sid=" + Utf8ToWide(m_sid), status, body) && WebApiReply(body).IsCode200();
}

// Failures on the way are at most logged, and the caller learns nothing of them.
void CWebApiClient::Logout() {
    if (m_sid.empty()) {
        return;
    }
    int status = 0;
    std::string body;
    if (m_http->Get(L"/user/logout?sid=" + Utf8ToWide(m_sid), status, body) && !body.empty()) {
        const WebApiReply reply(body);
        if (reply.GetShape() == WebApiReply::Shape::kUnparsed) {
            LogWebApi(m_client, L"logout: json parser failure (%s)", Utf8ToWide(reply.GetErrors()));
        } else if (reply.GetShape() == WebApiReply::Shape::kNotObject) {
            LogWebApi(m_client, L"logout: json root elt type failure<%d>", reply.GetRootType());
        } else {
            if (const std::optional<int> code = reply.GetCode(); code && *code != 200) {
                LogWebApi(m_client, L"logout code : %d", *code);
            }
            if (reply.HasBadStatus()) {
                LogWebApi(m_client, L"logout status : %s", Utf8ToWide(*reply.GetStatus()));
            }
        }
    }
    m_sid.clear();
}

// Names that differ only in case count as the same user. Logout has to come before ClearSession,
// because it sends the old sid and does nothing once that is empty.
void CWebApiClient::OnUserChanged() {
    const std::string userName = m_client->GetUsername();
    if (IsEqualNoCase(Utf8ToWide(userName), Utf8ToWide(m_userName))) {
        return;
    }
    Logout();
    ClearSession();
    m_userName = userName;
}

void CWebApiClient::MakeAuthenticatedUrl(std::wstring& url) {
    // The sid opens the user's account: it goes to the configured web host and nowhere else, and never in the
    // clear when that host is reached over https.
    if (m_host.empty() || session::LinkHost(url) != m_host || (m_secure && !session::IsSecureLink(url))) {
        return;
    }
    // A refused sid is emptied here so that the next step takes the sign-in path.
    if (!m_sid.empty() && !CheckSession()) {
        m_sid.clear();
    }
    if (m_sid.empty()) {
        // When GetToken fails, the sid is still empty. When Login fails, GetToken may already have
        // stored a sid that is not signed in; clearing it makes the check below leave the link
        // alone.
        if (GetToken() && !Login()) {
            ClearSession();
        }
        if (m_sid.empty()) {
            return;
        }
    }
    // "/a" becomes "/a?sid=x", while "/a?b=1" becomes "/a?b=1&sid=x".
    url += url.find(L'?') != std::wstring::npos ? L"&sid=" : L"?sid=";
    url += Utf8ToWide(m_sid);
}

void CWebApiClient::ClearSession() {
    m_token.clear();
    m_sid.clear();
    m_nonce.clear();
}
