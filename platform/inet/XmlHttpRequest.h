#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace plat {

// Stand-in for the "Msxml2.XMLHTTP" object as the program uses it: a synchronous GET of a URL with the system's
// proxy settings, read whole. Redirects are followed as the internet stand-in follows them (never from https to
// http). Used by one thread at a time.
class XmlHttpRequest {
public:
    // Only "GET" and synchronous requests are offered; anything else is refused.
    bool Open(std::string_view method, std::string_view url, bool async);
    // Sends the request opened last, with no body; true once the whole response arrived, whatever its status.
    bool Send();
    // The response's status; 0 before one arrived.
    int GetStatus() const { return m_status; }
    // The response's body as it came, UTF-8 for the program's servers.
    const std::string& GetResponseText() const { return m_response; }

private:
    std::string m_url;
    int m_status = 0;
    std::string m_response;
};

// The object of the programmatic identifier `progId` (compared ignoring case), or null for any other one.
std::unique_ptr<XmlHttpRequest> CreateXmlHttpRequest(std::string_view progId);

}  // namespace plat
