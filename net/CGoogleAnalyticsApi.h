#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "foundation/CAsyncExecutor.h"
#include "net/WebServiceSettings.h"

class CClient;
class CHttpWrapper;

// Reports usage (sessions, page views, events, exceptions) to the analytics host with the measurement protocol:
// each hit one form-encoded POST to "/collect" over HTTPS, sent on the object's own executor one at a time in the
// order the hits were made, so that no caller waits for the network. Users are named only by MD5 digests. The
// track operations may be called on any thread; they build the hit and post it. A hit that cannot be sent is lost,
// and none is sent without an analytics host and a tracking id.
class CGoogleAnalyticsApi {
public:
    explicit CGoogleAnalyticsApi(CClient* client,
                                 const WebServiceSettings& settings = net::DefaultWebServiceSettings());
    // Ends an open session, then lets the executor send every queued hit before it stops.
    ~CGoogleAnalyticsApi();
    CGoogleAnalyticsApi(const CGoogleAnalyticsApi&) = delete;
    CGoogleAnalyticsApi& operator=(const CGoogleAnalyticsApi&) = delete;

    // Ends an open session first; the new one begins with a page view of "/".
    void StartSession();
    // Only while a session is open: its last page view, marked as the session's end.
    void EndSession();
    // Only while a session is open.
    void TrackPageview(const std::string& path);
    // Sent with or without a session; an empty label and a value of 0 or less are left out.
    void TrackEvent(const std::string& category, const std::string& action, const std::string& label, int value);
    void TrackException(const std::string& description, bool fatal);

    // "Mozilla/5.0 (Windows NT <version>; [WOW64; ]Trident/7.0; rv:11.0) like Gecko" from the system information.
    static std::string BuildUserAgent();
    // The MD5 digest, in hexadecimal, of `prefix` followed by `value`.
    static std::string HashWithPrefix(const std::string& prefix, const std::string& value);

private:
    // Called with the session lock held.
    void EndOpenSession();
    void PostPageview(const std::string& path);
    void Post(const std::string& hit);
    // On the executor's thread.
    void SendHit(std::string hit);

    CClient* m_client;
    std::mutex m_sessionMutex;
    std::string m_sessionParameters;
    std::unique_ptr<CHttpWrapper> m_wrapper;
    const std::string m_version;
    const std::string m_applicationName;
    std::string m_userId;
    const std::string m_clientId;
    const std::string m_userAgent;
    const std::string m_trackingId;
    ASYNC::CAsyncExecutor m_executor;
    const bool m_sendUserAgent;
    // An analytics host and a tracking id are set.
    const bool m_configured;
};
