/*
 * Translates result codes to names through a table indexed by the code's number.
 */
#include "net/ConnectionResult.h"

#include <array>

const wchar_t* net::ConnectionResultName(ConnectionResult result) {
    // The order must follow the enum's values, 0 to 12; a new code needs its name at the same
    // position.
    static constexpr std::array<const wchar_t*, 13> kNames = {
        L"Success",           L"InProgress",      L"UnknownServerError",         L"NetworkError",
        L"ConnectionError",   L"ServerError",     L"ProxyUnavailable",           L"ProxyAuthError",
        L"ConnectionAborted", L"ConnectionReset", L"ConnectionGracefullyClosed", L"ConnectionTimedOut",
        L"TlsError",
    };
    const auto index = static_cast<std::int32_t>(result);
    // The range check comes before the conversion to an unsigned index, so negative codes also
    // give the empty text.
    return index >= 0 && index < static_cast<std::int32_t>(kNames.size()) ? kNames[static_cast<std::size_t>(index)]
                                                                          : L"";
}
