// Pushed commands and replies turned into JSON objects: raw envelopes, and envelopes the client's writer made
// (compressed, enciphered, signed) with damage done to them. An accepted body must be one JSON object written as
// JSON is written: nothing after it, no comments, no trailing commas.

#include <json/reader.h>
#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/support/BuiltEnvelope.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/FuzzProcess.h"
#include "fuzz/support/KeyPair.h"
#include "net/CProtocolParser.h"
#include "net/ParseBuffer.h"

namespace {

bool IsStrictJsonObject(std::span<const std::uint8_t> body) {
    Json::CharReaderBuilder builder;
    builder["allowComments"] = false;
    builder["allowTrailingCommas"] = false;
    builder["failIfExtra"] = true;
    builder["strictRoot"] = true;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    const auto* text = reinterpret_cast<const char*>(body.data());
    Json::Value root;
    try {
        return reader->parse(text, text + body.size(), &root, nullptr) && root.isObject();
    } catch (const Json::Exception&) {
        return false;
    }
}

void Parse(std::span<const std::uint8_t> envelope) {
    CProtocolParser parser;
    if (!parser.Feed(envelope.data(), envelope.size())) {
        return;
    }
    Json::Value object;
    if (ParseBuffer(nullptr, parser, object, fuzz::KeyPair()) == 0 && !IsStrictJsonObject(parser.GetBody())) {
        std::fputs("ParseBuffer accepted a body that is no JSON object on its own\n", stderr);
        std::abort();
    }
    std::string userName;
    ParseBuffer(nullptr, envelope.data(), envelope.size(), object, userName);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Log();
    fuzz::FuzzInput input(data, size);
    if (input.Byte() % 2 == 0) {
        Parse(input.Rest());
    } else {
        Parse(fuzz::BuildDamagedEnvelope(input));
    }
    return 0;
}
