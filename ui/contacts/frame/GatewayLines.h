#pragma once

#include <string>
#include <vector>

namespace contactsui {

// One line of the gateway status text: a heading (a line without a tab), or a key and its value (split at the first
// tab).
struct GatewayLine {
    bool heading = false;
    std::wstring key;  // the heading's text for a heading
    std::wstring value;

    bool operator==(const GatewayLine&) const = default;
};

// The text's lines, separated by line feeds.
std::vector<GatewayLine> SplitGatewayText(const std::wstring& text);

}  // namespace contactsui
