/*
 * Gives the two proxy failures result codes of their own and hands the caller's code back for any
 * other connection result.
 */
#include "session/ProxyFailureCode.h"

namespace session {
namespace {

constexpr int kProxyUnavailable = 26;
constexpr int kProxyAuthFailed = 27;

}  // namespace

int ProxyFailureCode(ConnectionResult kind, int otherwise) {
    switch (kind) {
        case ConnectionResult::ProxyUnavailable:
            return kProxyUnavailable;
        case ConnectionResult::ProxyAuthError:
            return kProxyAuthFailed;
        default:
            return otherwise;
    }
}

}  // namespace session
