/*
 * Packs a page function's name and its texts into a value that CTextingDialog::CallScript hands to
 * the web view.
 */
#include "ui/conversation/chat/ScriptCall.h"

#include <utility>

namespace conversation {

ScriptCall MakeScriptCall(std::string function, std::wstring first, std::wstring second) {
    ScriptCall call{std::move(function), {std::move(first)}};
    if (!second.empty()) {
        call.arguments.push_back(std::move(second));
    }
    return call;
}

}  // namespace conversation
