/*
 * Keeps an ordered list of header names and values, edits it from text blocks and turns it back
 * into text lines. Apply splits a block and passes each non-blank line to ApplyLine, which looks
 * for an entry of that name and lets the modifiers choose between appending, replacing, removing
 * and refusing. Nothing here locks, so callers must serialise access.
 */
#include "platform/inet/RequestHeaders.h"

#include <algorithm>

#include "foundation/vocabulary/AsciiText.h"
#include "platform/inet/WinInet.h"

namespace plat::detail {
DWORD RequestHeaders::Apply(std::string_view block, DWORD modifiers) {
    DWORD result = ERROR_SUCCESS;
    while (!block.empty()) {
        const auto end = block.find('\n');
        const std::string_view line = foundation::TrimAsciiBlanks(block.substr(0, end));
        // With no further LF the rest was the last line, and the block must become empty for the
        // loop to end.
        block = end == std::string_view::npos ? std::string_view{} : block.substr(end + 1);
        if (line.empty()) {
            continue;
        }
        const DWORD error = ApplyLine(line, modifiers);
        if (result == ERROR_SUCCESS) {
            result = error;
        }
    }
    return result;
}

std::vector<std::string> RequestHeaders::Lines() const {
    std::vector<std::string> lines;
    for (const auto& [name, value] : m_headers) {
        lines.push_back(name + ": " + value);
    }
    return lines;
}

DWORD RequestHeaders::ApplyLine(std::string_view line, DWORD modifiers) {
    // Only the first colon separates, so "Host: a:80" gives the name "Host" and the value "a:80".
    const auto colon = line.find(':');
    if (colon == std::string_view::npos || foundation::TrimAsciiBlanks(line.substr(0, colon)).empty()) {
        return ERROR_INVALID_PARAMETER;
    }
    std::string name(foundation::TrimAsciiBlanks(line.substr(0, colon)));
    std::string value(foundation::TrimAsciiBlanks(line.substr(colon + 1)));
    const auto found = std::find_if(m_headers.begin(), m_headers.end(), [&](const auto& header) {
        return foundation::EqualsAsciiNoCase(header.first, name);
    });
    const bool present = found != m_headers.end();
    if (modifiers & HTTP_ADDREQ_FLAG_REPLACE) {
        if (present) {
            if (value.empty()) {
                m_headers.erase(found);
            } else {
                found->second = std::move(value);
            }
            return ERROR_SUCCESS;
        }
        if (!(modifiers & HTTP_ADDREQ_FLAG_ADD)) {
            return ERROR_HTTP_HEADER_NOT_FOUND;
        }
    } else if ((modifiers & HTTP_ADDREQ_FLAG_ADD_IF_NEW) && present) {
        return ERROR_HTTP_HEADER_ALREADY_EXISTS;
    }
    // An empty value counts as success but stores nothing, so adding "X:" leaves the list as it
    // was.
    if (!value.empty()) {
        m_headers.emplace_back(std::move(name), std::move(value));
    }
    return ERROR_SUCCESS;
}

}  // namespace plat::detail
