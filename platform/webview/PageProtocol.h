#pragma once

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What passes between the program and its pages, apart from the engine: the addresses of the program's resources,
// the script that offers window.external, and the messages its methods send. Every value crosses as JSON.
namespace plat::webview {

constexpr std::string_view kScheme = "talvik-res";
// The name of the script message channel that window.external's methods post to.
constexpr const char* kChannel = "talvik";

// What a "talvik-res:" address names: a PNG resource of the program, or a document the program gave a view.
struct ResourceAddress {
    enum class Kind { kPng, kDocument };
    Kind kind;
    std::uint32_t number;

    bool operator==(const ResourceAddress&) const = default;
};

// "talvik-res:///PNG/<number>" (the number may follow a "#", as page templates write it) or
// "talvik-res:///document/<number>"; nothing for anything else.
std::optional<ResourceAddress> ParseResourceUri(std::string_view uri);
std::string DocumentUri(std::uint32_t number);
// Whether a page may be shown at `uri`: only the program's own addresses and about:blank.
bool IsOwnUri(std::string_view uri);

bool IsScriptIdentifier(std::string_view name);

// A method of window.external: its name (a script identifier) and the number of arguments it takes.
struct ExternalMethodShape {
    std::string name;
    std::size_t parameters = 0;
};

// A new random key for a view's channel: its main frame's window.external sends it with each message. Every frame
// of a page can post to the channel, but only the main frame's script is given the key, so a message without it
// came from another frame and counts for nothing.
std::string MakeChannelKey();
// The script run at the start of every document's main frame: window.external with each of `methods`, each posting
// the key, its name and its arguments as a JSON text to the channel and returning 0, or throwing a TypeError, posting
// nothing, when called with another number of arguments. The key is a text of letters and digits.
std::string ExternalObjectScript(const std::vector<ExternalMethodShape>& methods, const std::string& key);
// The body of the function that calls a page function: the function's name and its arguments' JSON array come as
// its parameters `name` and `args`, never as script text.
extern const char* const kCallFunctionBody;

// One call of a window.external method, as its message carries it.
struct ExternalCall {
    std::string key;
    std::string method;
    Json::Value arguments;  // an array
};

// The message a method of window.external posted; nothing when it is not one.
std::optional<ExternalCall> ParseExternalCall(std::string_view json);

}  // namespace plat::webview
