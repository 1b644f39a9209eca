#pragma once

#include <string>
#include <vector>

namespace conversation {

// A call of one of the chat page's functions by name; the web view passes each argument to it as a text value, so
// that no text is ever spliced into script.
struct ScriptCall {
    std::string function;
    std::vector<std::wstring> arguments;

    bool operator==(const ScriptCall&) const = default;
};

// The call of `function` with `first` and, when it is not empty, `second`: a function called with an empty second
// text gets one argument.
ScriptCall MakeScriptCall(std::string function, std::wstring first, std::wstring second = {});

}  // namespace conversation
