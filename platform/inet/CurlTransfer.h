#pragma once

#include <curl/curl.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/kernel/Types.h"

namespace plat::detail {

enum class ProxyKind { System, Http, Socks5 };

struct ProxySetting {
    ProxyKind kind = ProxyKind::System;
    // "host[:port]" of an Http or Socks5 proxy.
    std::string address;
    // Hosts without a dot go directly.
    bool bypassLocal = false;
};

struct TransferTimeouts {
    DWORD connectMs = 60000;
    DWORD sendMs = 30000;
    DWORD receiveMs = 30000;
};

// Everything one exchange is made from.
struct TransferRequest {
    std::string url;
    std::string host;
    std::string verb = "GET";
    bool http10 = false;
    // Lines "Name: value".
    std::vector<std::string> headers;
    std::string agent;
    ProxySetting proxy;
    bool proxyCredentials = false;
    std::string proxyUser;
    std::string proxyPassword;
    bool allowHttpToHttps = false;
    TransferTimeouts timeouts;
    // Empty: the system's store.
    std::string caFile;
    // "host:port:toHost:toPort" entries that send a connection elsewhere.
    std::vector<std::string> routes;
};

// One HTTP exchange on a curl handle of its own, driven by the calling thread: each call runs curl until what it
// waits for has come, the exchange has ended, a time-out on the clock seam has passed or Abort was called. Only
// Abort may be called from another thread; everything else from one thread at a time.
class CurlTransfer {
public:
    explicit CurlTransfer(TransferRequest request);
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    // Each gives ERROR_SUCCESS or the WinINet error of the failure.
    // Sends with the whole body; returns once the final response's headers are there.
    DWORD Send(std::string body);
    // Sends the headers of a POST of `totalLength` bytes and returns when the body is asked for.
    DWORD BeginUpload(std::uint64_t totalLength);
    DWORD Write(const void* buffer, std::size_t size);
    DWORD EndUpload();
    DWORD Read(void* buffer, std::size_t size, std::size_t* read);

    bool HasResponse() const { return m_headersFinal; }
    int Status() const { return m_status; }
    bool FindHeader(std::string_view name, std::string* value) const;

    void Abort();

private:
    using Condition = bool (CurlTransfer::*)() const;

    void Configure();
    void ConfigureProxy();
    void ConfigureBody(std::uint64_t length, bool streamed);
    DWORD Start(Condition satisfied);
    // Runs curl until `satisfied`, the end of the exchange, a time-out or an abort.
    DWORD Drive(Condition satisfied);
    void CollectEnd();
    std::uint64_t Deadline() const;
    DWORD Failure() const;
    DWORD MapCurlError() const;
    void Touch();
    void UpdatePause();

    bool HasHeadersOrEnded() const { return m_headersFinal || m_ended; }
    bool HasBodyOrEnded() const { return m_bodyOffset < m_body.size() || m_ended; }
    bool WantsBodyOrEnded() const { return m_bodyWanted || HasHeadersOrEnded(); }
    bool UploadTakenOrEnded() const { return m_uploadOffset == m_upload.size() || HasHeadersOrEnded(); }

    void OnHeaderLine(std::string_view line);
    void OnHeadersEnd();
    std::size_t OnBody(const char* data, std::size_t size);
    std::size_t OnUploadWanted(char* buffer, std::size_t size);

    static std::size_t HeaderCallback(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t WriteCallback(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t ReadCallback(char* buffer, std::size_t size, std::size_t count, void* self);
    static int PrereqCallback(void* self, char* conn_primary_ip, char* conn_local_ip, int conn_primary_port,
                              int conn_local_port);

    TransferRequest m_request;
    CURL* m_easy;
    CURLM* m_multi;
    curl_slist* m_headerList = nullptr;
    curl_slist* m_routeList = nullptr;
    std::string m_postBody;
    bool m_started = false;

    bool m_connected = false;
    bool m_uploading = false;
    std::uint64_t m_lastActivity = 0;
    bool m_ended = false;
    CURLcode m_result = CURLE_OK;
    // A time-out or an abort, which ends the exchange for good.
    DWORD m_failure = ERROR_SUCCESS;
    std::atomic<bool> m_aborted{false};

    int m_status = 0;
    std::vector<std::pair<std::string, std::string>> m_headers;
    bool m_headersFinal = false;
    int m_proxyChallenges = 0;
    std::string m_location;

    std::string m_body;
    std::size_t m_bodyOffset = 0;
    bool m_receivePaused = false;

    std::string m_upload;
    std::size_t m_uploadOffset = 0;
    bool m_bodyWanted = false;
    bool m_uploadEnded = false;
    bool m_sendPaused = false;
};

}  // namespace plat::detail
