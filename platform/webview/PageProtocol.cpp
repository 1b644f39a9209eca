/*
 * Converts between the program's values and the texts its pages use: resource addresses, the
 * script that builds window.external, and the messages that script posts. ExternalObjectScript
 * writes the members "key", "method" and "arguments" that ParseExternalCall reads back, so the two
 * must change together. In the same way DocumentUri writes what ParseResourceUri reads. Both
 * parsers return nothing for a text of another form.
 */
#include "platform/webview/PageProtocol.h"

#include <charconv>

#include "foundation/vocabulary/AsciiText.h"
#include "platform/system/Guid.h"
#include "platform/system/Json.h"

namespace plat::webview {
namespace {

constexpr std::string_view kPngPrefix = "talvik-res:///PNG/";
constexpr std::string_view kDocumentPrefix = "talvik-res:///document/";

// The whole text must be a decimal number that fits 32 bits: "12" gives 12, while "", "+12", "12a"
// and "4294967296" give nothing.
std::optional<std::uint32_t> Number(std::string_view text) {
    std::uint32_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return number;
}

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$';
}

}  // namespace

std::optional<ResourceAddress> ParseResourceUri(std::string_view uri) {
    if (uri.starts_with(kPngPrefix)) {
        std::string_view rest = uri.substr(kPngPrefix.size());
        // "%23" is the escaped form of "#", so "#130", "%23130" and "130" all name resource 130.
        if (rest.starts_with('#')) {
            rest.remove_prefix(1);
        } else if (rest.starts_with("%23")) {
            rest.remove_prefix(3);
        }
        const auto number = Number(rest);
        // PNG numbers end at 65535, so 65536 is refused; document numbers may use all 32 bits.
        return number && *number <= 0xFFFF ? std::optional(ResourceAddress{ResourceAddress::Kind::kPng, *number})
                                           : std::nullopt;
    }
    if (uri.starts_with(kDocumentPrefix)) {
        const auto number = Number(uri.substr(kDocumentPrefix.size()));
        return number ? std::optional(ResourceAddress{ResourceAddress::Kind::kDocument, *number}) : std::nullopt;
    }
    return std::nullopt;
}

std::string DocumentUri(std::uint32_t number) {
    return std::string(kDocumentPrefix) + std::to_string(number);
}

bool IsOwnUri(std::string_view uri) {
    return uri == "about:blank" || ParseResourceUri(uri).has_value();
}

// Letters here are ASCII ones with "_" and "$", and a digit may not come first: "a1" passes, "1a"
// does not. Reserved words such as "class" pass too, which an object key allows.
bool IsScriptIdentifier(std::string_view name) {
    if (name.empty() || !IsLetter(name.front())) {
        return false;
    }
    for (char c : name) {
        if (!IsLetter(c) && !(c >= '0' && c <= '9')) {
            return false;
        }
    }
    return true;
}

// The GUID's 16 bytes become 32 hex digits, which can stand between the script's single quotes
// without escaping.
std::string MakeChannelKey() {
    GUID guid;
    CoCreateGuid(&guid);
    return foundation::HexEncode(&guid, sizeof guid);
}

std::string ExternalObjectScript(const std::vector<ExternalMethodShape>& methods, const std::string& key) {
    // The names are script identifiers, so they stand in the object's keys as they are.
    std::string list;
    // Methods "open" with 1 parameter and "save" with 2 give "open:1,save:2"; no methods give an
    // empty object.
    for (const ExternalMethodShape& method : methods) {
        list += (list.empty() ? "" : ",") + method.name + ":" + std::to_string(method.parameters);
    }
    // The object is frozen and its property neither writable nor configurable, so a page's later
    // scripts cannot replace a method or window.external itself. A method returns 0 right after
    // posting, without waiting for the program to handle the message.
    return "(function () {\n"
           "  const channel = window.webkit.messageHandlers." +
           std::string(kChannel) +
           ";\n"
           "  const shapes = {" +
           list +
           "};\n"
           "  const external = {};\n"
           "  for (const name of Object.keys(shapes)) {\n"
           "    external[name] = function () {\n"
           "      if (arguments.length !== shapes[name]) {\n"
           "        throw new TypeError(name + ' takes ' + shapes[name] + ' arguments');\n"
           "      }\n"
           "      channel.postMessage(JSON.stringify({key: '" +
           key +
           "', method: name, arguments: Array.from(arguments)}));\n"
           "      return 0;\n"
           "    };\n"
           "  }\n"
           "  Object.defineProperty(window, 'external', {value: Object.freeze(external), configurable: false});\n"
           "})();\n";
}

// `args` holding [1,"a"] calls the function with two arguments, 1 and "a". A name that is no
// function on the page is passed over silently.
const char* const kCallFunctionBody =
    "const f = window[name];\n"
    "if (typeof f === 'function') {\n"
    "  f.apply(window, JSON.parse(args));\n"
    "}\n"
    "return 0;\n";

// isObject is tested before the members, since looking up a name in another kind of value is an
// error in JsonCpp. A missing member reads as null and fails its type test. The key is only
// extracted here, so comparing it with the view's is up to the caller.
std::optional<ExternalCall> ParseExternalCall(std::string_view json) {
    Json::Value root;
    if (!ParseJson(json, root, nullptr, JsonSyntax::kStrict) || !root.isObject() || !root["key"].isString() ||
        !root["method"].isString() || !root["arguments"].isArray()) {
        return std::nullopt;
    }
    return ExternalCall{root["key"].asString(), root["method"].asString(), root["arguments"]};
}

}  // namespace plat::webview
