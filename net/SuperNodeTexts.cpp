/*
 * Converts between address texts and network locations. ParseLocation does the reading and
 * PlainText the writing, so both functions that produce texts give the same form.
 */
#include "net/SuperNodeTexts.h"

#include "foundation/NetworkAddressText.h"
#include "net/CNetworkLocation.h"
#include "net/ParseLocation.h"

namespace {

std::string PlainText(const CNetworkLocation& location) {
    return FormatAddress(location.address, location.rank, location.tcp, true);
}

}  // namespace

bool net::PlainLocationText(const std::string& text, std::string& plain, CLogger* log) {
    CNetworkLocation location;
    if (!ParseLocation(location, text, log)) {
        return false;
    }
    // Assigned only after a successful parse; on failure the caller's text keeps its value.
    plain = PlainText(location);
    return true;
}

std::vector<CNetworkLocation> net::ParseSuperNodes(const std::vector<std::string>& texts, CLogger* log) {
    std::vector<CNetworkLocation> nodes;
    for (const std::string& text : texts) {
        CNetworkLocation location;
        // A skipped text leaves no gap, so the result can be shorter than the input and positions
        // need not correspond.
        if (ParseLocation(location, text, log)) {
            nodes.push_back(std::move(location));
        }
    }
    return nodes;
}

std::vector<std::string> net::SuperNodeTexts(const std::vector<CNetworkLocation>& nodes) {
    std::vector<std::string> texts;
    texts.reserve(nodes.size());
    for (const CNetworkLocation& node : nodes) {
        texts.push_back(PlainText(node));
    }
    return texts;
}
