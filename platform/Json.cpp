/*
 * Parses JSON text with jsoncpp and turns both of its ways to fail, a false result and an
 * exception, into false.
 */
#include "platform/Json.h"

#include <json/reader.h>

#include <memory>

namespace plat {

bool ParseJson(std::string_view text, Json::Value& root, std::string* errors, bool allowComments) {
    Json::CharReaderBuilder builder;
    builder["allowComments"] = allowComments;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    try {
        if (reader->parse(text.data(), text.data() + text.size(), &root, errors)) {
            return true;
        }
    } catch (const Json::Exception& exception) {
        if (errors) {
            *errors = exception.what();
        }
    }
    // A failed parse may already have filled part of `root`.
    root = Json::Value();
    return false;
}

}  // namespace plat
