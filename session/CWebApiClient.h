#pragma once

#include <memory>
#include <string>

class CClient;
class CHttpWrapper;

// Holds a web session identifier (the sid) for the signed-in user on the service's web host and appends it to the
// links of that host: it asks for a token, proves the user's identity by signing it, checks that a kept sid is
// still valid and logs out when the user changes. Every request is synchronous on the caller's thread; the callers
// never use the object from two threads at once, so it takes no lock.
class CWebApiClient {
public:
    explicit CWebApiClient(CClient* client);
    ~CWebApiClient();
    CWebApiClient(const CWebApiClient&) = delete;
    CWebApiClient& operator=(const CWebApiClient&) = delete;

    // GET "/user/gettoken": takes the token, nonce and sid the reply names.
    bool GetToken();
    // Signs the token, has the login server verify it, and posts user name and signature for the sid.
    bool Login();
    // Whether the web host still accepts the sid.
    bool CheckSession();
    // Ends the sid on the web host, when one is held; the sid is cleared in every case.
    void Logout();

    // When the client's user is no longer the one the sid belongs to: logs out with the old sid, then forgets it.
    void OnUserChanged();
    // Appends the sid (signing in first when needed) to a link of the web host. A link of any other host, or one
    // for which no sid could be had, stays as it is; a link of another host causes no request at all.
    void MakeAuthenticatedUrl(std::wstring& url);

private:
    void ClearSession();

    CClient* const m_client;
    std::wstring m_host;
    bool m_secure = false;
    std::string m_token;
    std::string m_sid;
    // Kept as the web host sent it; no request uses it.
    std::string m_nonce;
    std::string m_userName;
    std::unique_ptr<CHttpWrapper> m_http;
};
