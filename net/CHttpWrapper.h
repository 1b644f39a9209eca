#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/inet/WinInet.h"

class CClient;
class CLogger;
class CUserSettings;

// A small synchronous HTTP client for one host: GET of a path, POST of a form-encoded body, status and body. It
// opens a connection and a request for every call and closes both before returning; the session lives as long
// as the wrapper. Used by one thread at a time; it takes no lock.
class CHttpWrapper {
public:
    // The proxy settings are the client's (CClient::GetSettings).
    CHttpWrapper(CClient* client, const std::wstring& host, bool secure);
    virtual ~CHttpWrapper();
    CHttpWrapper(const CHttpWrapper&) = delete;
    CHttpWrapper& operator=(const CHttpWrapper&) = delete;

    // Every POST then carries "User-Agent: " and `agent` (UTF-8).
    void SetUserAgent(const std::string& agent);

    // Opens a GET or POST request for `path` on a new connection; whether the request exists.
    bool Request(const std::wstring& path, bool isGet);
    // The result is that of reading the body: false when the request could not be opened or sent.
    bool Get(const std::wstring& path, int& status, std::string& text);
    bool PostForm(const std::wstring& path, const std::string& body, int& status, std::string& text);

    // The status (stored in `status`), with one resend for a proxy's challenge; for 200 and 206 the
    // Content-Length, else 0.
    std::uint64_t QueryStatus(int& status);
    bool ResendWithAuth(int status);
    // Appends the body to `text` in reads of at most 4096 bytes until `limit` bytes or its end (true); a failed
    // read gives false.
    bool ReadResponse(std::string& text, std::uint64_t limit);
    void CloseRequest();

private:
    bool ReadStatusAndBody(int& status, std::string& text);

    CClient* m_client;
    CLogger* m_log;
    plat::HINTERNET m_session = nullptr;
    plat::HINTERNET m_request = nullptr;
    plat::HINTERNET m_connection = nullptr;
    std::shared_ptr<CUserSettings> m_settings;
    std::wstring m_host;
    bool m_secure;
    std::wstring m_extraHeader;
    // The body of the POST in progress, sent again when a proxy asks for the credentials.
    std::string m_body;
};
