#pragma once

#include <memory>
#include <string>

class CUserSettingsWin32;

namespace test {

// A settings store with the proxy settings of a test: enabled with `server` unless it is empty, of `type`, with
// authentication as asked and the tests' credentials. The store keeps its folder in the platform root, so the
// test needs an isolated root that outlives it.
std::shared_ptr<CUserSettingsWin32> ProxySettings(const std::string& server, bool enableAuth,
                                                  const std::string& type = "HTTPS");

// Sets the browser's proxy values in the current user's registry of the isolated root.
void SetBrowserProxyValues(unsigned enable, const std::string& server);

}  // namespace test
