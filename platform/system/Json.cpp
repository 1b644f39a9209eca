#include "platform/system/Json.h"

#include <json/reader.h>

#include <algorithm>
#include <memory>

namespace plat {
namespace {

// jsoncpp skips comments between the members of objects and arrays even when told to refuse them, so they are
// found here: outside its strings, plain JSON has no slash at all. Gives the offset of the first, or npos.
std::size_t FindComment(std::string_view text) {
    // Most texts hold no slash at all, which a search for it finds out fastest.
    if (text.find('/') == std::string_view::npos) {
        return std::string_view::npos;
    }
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString && c == '\\') {
            ++i;
        } else if (c == '"') {
            inString = !inString;
        } else if (!inString && c == '/') {
            return i;
        }
    }
    return std::string_view::npos;
}

// True when `text` holds a comment; the message, in the form of the reader's own, goes to `errors` when asked.
bool RefuseComment(std::string_view text, std::string* errors) {
    const std::size_t offset = FindComment(text);
    if (offset == std::string_view::npos) {
        return false;
    }
    if (errors) {
        const std::string_view before = text.substr(0, offset);
        const auto line = std::count(before.begin(), before.end(), '\n') + 1;
        const std::size_t column = offset - (before.rfind('\n') + 1) + 1;
        *errors =
            "* Line " + std::to_string(line) + ", Column " + std::to_string(column) + "\n  Comments are not allowed.\n";
    }
    return true;
}

std::unique_ptr<Json::CharReader> NewReader(JsonSyntax syntax) {
    const bool lenient = syntax == JsonSyntax::kLenient;
    Json::CharReaderBuilder builder;
    builder["allowComments"] = lenient;
    builder["allowTrailingCommas"] = lenient;
    builder["failIfExtra"] = !lenient;
    return std::unique_ptr<Json::CharReader>(builder.newCharReader());
}

}  // namespace

bool ParseJson(std::string_view text, Json::Value& root, std::string* errors, JsonSyntax syntax) {
    try {
        if (NewReader(syntax)->parse(text.data(), text.data() + text.size(), &root, errors) &&
            (syntax == JsonSyntax::kLenient || !RefuseComment(text, errors))) {
            return true;
        }
    } catch (const Json::Exception& exception) {
        if (errors) {
            *errors = exception.what();
        }
    }
    root = Json::Value();
    return false;
}

}  // namespace plat
