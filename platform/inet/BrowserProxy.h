#pragma once

#include <string>

namespace plat {

// The proxy the desktop's browser is set to use, in the form the browser keeps it: "host:port" for every protocol,
// or "scheme=host:port" parts joined by ";". Here the proxy environment stands in for the browser's settings
// (https_proxy, http_proxy and all_proxy, each also in upper case, the lower-case name first): an HTTP proxy in
// https_proxy gives the "https=" part, a SOCKS5 proxy in any of them the "socks=" part, and when neither exists the
// HTTP proxy of http_proxy or all_proxy is the whole value. Schemes, credentials and paths of the variables are
// dropped. False when no proxy is set.
bool GetBrowserProxyServer(std::string& server);

}  // namespace plat
