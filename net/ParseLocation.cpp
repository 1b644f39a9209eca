/*
 * Splits a location text into protocol, address text and rank, then fills the socket address in
 * one of two ways. ReadLocationText does the splitting for both entry points, so they agree on it.
 * ParseLocation then hands the text to GetAddrInf, while ParseNumericLocation converts the host
 * and port itself.
 */
#include "net/ParseLocation.h"

#include <netinet/in.h>

#include <charconv>
#include <cstring>

#include "foundation/vocabulary/CaseFold.h"
#include "net/CNetworkLocation.h"
#include "net/GetAddrInf.h"
#include "platform/net/Winsock.h"

namespace {

constexpr std::size_t kPrefixLength = 4;
constexpr int kLowestRank = 1;
constexpr int kHighestRank = 40;

// The minimum length lets a caller ask for text behind the prefix, since the comparison itself
// sees four characters at most.
bool HasPrefix(const std::string& text, const char* prefix, std::size_t minimumLength) {
    return text.size() >= minimumLength && IsEqualNoCaseA(std::string_view(text).substr(0, kPrefixLength), prefix);
}

// The integer after the first blank, when it is a rank; else 0.
int RankOf(const std::string& text) {
    const auto blank = text.find(' ');
    if (blank == std::string::npos) {
        return 0;
    }
    int rank = 0;
    // A blank at the very end leaves an empty range, which from_chars refuses. It skips no blanks
    // either, so "h:1 7" gives 7, while two blanks before the 7 give 0.
    const char* first = text.data() + blank + 1;
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), rank);
    if (error != std::errc() || rank < kLowestRank || rank > kHighestRank) {
        return 0;
    }
    return rank;
}

// The protocol, text and rank of a location text.
void ReadLocationText(CNetworkLocation& location, const std::string& text) {
    // "TCP " alone is no location of either kind: its text is taken whole and fails to resolve.
    location.tcp = HasPrefix(text, "TCP ", kPrefixLength + 1);
    const bool prefixed = location.tcp || HasPrefix(text, "UDP ", kPrefixLength);
    location.text = text.substr(prefixed ? kPrefixLength : 0);
    // The rank is read but not cut off, so location.text still carries it.
    location.rank = RankOf(location.text);
}

}  // namespace

bool ParseLocation(CNetworkLocation& location, const std::string& text, CLogger* log) {
    ReadLocationText(location, text);
    return GetAddrInf(log, location.address, location.text, "");
}

bool net::ParseNumericLocation(CNetworkLocation& location, const std::string& text) {
    ReadLocationText(location, text);
    // Zeroed before the checks, so a refused text leaves port 0, which net::ProxyTarget takes as
    // unresolved.
    std::memset(&location.address, 0, sizeof location.address);
    const auto colon = location.text.find(':');
    if (colon == std::string::npos) {
        return false;
    }
    in_addr host{};
    const std::uint16_t port = net::LeadingPort(std::string_view(location.text).substr(colon + 1));
    if (plat::inet_pton(AF_INET, location.text.substr(0, colon).c_str(), &host) != 1 || port == 0) {
        return false;
    }
    location.address.sin_family = AF_INET;
    location.address.sin_addr = host;
    location.address.sin_port = htons(port);
    return true;
}
