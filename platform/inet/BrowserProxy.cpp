/*
 * Builds the browser's proxy string from the environment's proxy variables. GetBrowserProxyServer
 * goes through them in a fixed order, ParseProxyUrl reduces each to a kind and a "host:port", and
 * the first value found for a kind stays.
 */
#include "platform/inet/BrowserProxy.h"

#include <cstdlib>
#include <string_view>

namespace plat {
namespace {

struct ProxyUrl {
    bool socks = false;
    std::string hostAndPort;
};

std::string_view Variable(const char* lower, const char* upper) {
    for (const char* name : {lower, upper}) {
        // An empty variable counts as unset, so the upper-case name is tried next. The view points
        // into the environment and holds only while that is unchanged.
        if (const char* value = std::getenv(name); value && *value) {
            return value;
        }
    }
    return {};
}

bool IsSocks5Scheme(std::string_view scheme) {
    return scheme == "socks" || scheme == "socks5" || scheme == "socks5h";
}

bool IsHttpScheme(std::string_view scheme) {
    // A value without a scheme, such as "proxy:8080", is an HTTP proxy.
    return scheme.empty() || scheme == "http" || scheme == "https";
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

// "[scheme://][user[:password]@]host[:port][/path]"; nothing for an empty host or a scheme that is neither an HTTP
// nor a SOCKS5 proxy.
bool ParseProxyUrl(std::string_view url, ProxyUrl& proxy) {
    std::string scheme;
    if (const auto end = url.find("://"); end != std::string_view::npos) {
        scheme = Lower(url.substr(0, end));
        url.remove_prefix(end + 3);
    }
    url = url.substr(0, url.find('/'));
    if (const auto at = url.rfind('@'); at != std::string_view::npos) {
        url.remove_prefix(at + 1);
    }
    if (url.empty() || !(IsHttpScheme(scheme) || IsSocks5Scheme(scheme))) {
        return false;
    }
    proxy.socks = IsSocks5Scheme(scheme);
    proxy.hostAndPort = std::string(url);
    return true;
}

}  // namespace

bool GetBrowserProxyServer(std::string& server) {
    std::string https;
    std::string socks;
    std::string http;
    const struct {
        std::string_view value;
        std::string* httpPart;
    } variables[] = {{Variable("https_proxy", "HTTPS_PROXY"), &https},
                     {Variable("http_proxy", "HTTP_PROXY"), &http},
                     {Variable("all_proxy", "ALL_PROXY"), &http}};
    for (const auto& variable : variables) {
        ProxyUrl proxy;
        if (variable.value.empty() || !ParseProxyUrl(variable.value, proxy)) {
            continue;
        }
        std::string& part = proxy.socks ? socks : *variable.httpPart;
        // http_proxy comes before all_proxy, so its HTTP proxy wins.
        if (part.empty()) {
            part = proxy.hostAndPort;
        }
    }
    if (https.empty() && socks.empty()) {
        server = http;
        return !server.empty();
    }
    // The plain HTTP proxy has no part in this form. An HTTP proxy a:1 in https_proxy and a SOCKS5
    // proxy b:2 in all_proxy give "https=a:1;socks=b:2".
    server.clear();
    if (!https.empty()) {
        server = "https=" + https;
    }
    if (!socks.empty()) {
        server += (server.empty() ? "socks=" : ";socks=") + socks;
    }
    return true;
}

}  // namespace plat
