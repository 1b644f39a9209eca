#include "net/ParseLocation.h"

#include <charconv>

#include "foundation/CaseFold.h"
#include "net/CNetworkLocation.h"
#include "net/GetAddrInf.h"

namespace {

constexpr std::size_t kPrefixLength = 4;
constexpr int kLowestRank = 1;
constexpr int kHighestRank = 40;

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
    const char* first = text.data() + blank + 1;
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), rank);
    if (error != std::errc() || rank < kLowestRank || rank > kHighestRank) {
        return 0;
    }
    return rank;
}

}  // namespace

bool ParseLocation(CNetworkLocation& location, const std::string& text, CLogger* log) {
    // "TCP " alone is no location of either kind: its text is taken whole and fails to resolve.
    location.tcp = HasPrefix(text, "TCP ", kPrefixLength + 1);
    const bool prefixed = location.tcp || HasPrefix(text, "UDP ", kPrefixLength);
    location.text = text.substr(prefixed ? kPrefixLength : 0);
    location.rank = RankOf(location.text);
    return GetAddrInf(log, location.address, location.text, "");
}
