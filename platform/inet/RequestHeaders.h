#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/kernel/Types.h"

namespace plat::detail {

// The headers a request will send, changed line by line with the modifiers of HttpAddRequestHeaders. Names
// compare ignoring ASCII case.
class RequestHeaders {
public:
    // Applies every "Name: value" line of `block` (lines end with LF or CR LF); ERROR_SUCCESS, or the error of the
    // first line refused (the others still apply).
    DWORD Apply(std::string_view block, DWORD modifiers);
    // "Name: value" lines in their order.
    std::vector<std::string> Lines() const;

private:
    DWORD ApplyLine(std::string_view line, DWORD modifiers);

    std::vector<std::pair<std::string, std::string>> m_headers;
};

}  // namespace plat::detail
