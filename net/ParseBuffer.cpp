/*
 * Turns a received envelope into a JSON object by checking the parser's state and content type,
 * then decrypting, inflating and parsing the body. The overloads that take raw bytes go through
 * ParseFresh, which fills a parser of their own and joins the same path. The first stage to fail
 * logs its error and returns its own number, which ends the work; 0 means success.
 */
#include "net/ParseBuffer.h"

#include <json/reader.h>

#include <cstdint>

#include "client/CClient.h"
#include "foundation/ClientLog.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CProtocolParser.h"
#include "net/CRsa.h"
#include "platform/system/Json.h"

namespace {

int ParseJson(CClient* client, std::span<const std::uint8_t> body, Json::Value& out) {
    const std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
    std::string errors;
    if (!plat::ParseJson(text, out, &errors, plat::JsonSyntax::kStrict)) {
        LogToClient(client, kLogError, L"ParseBuffer error#7: json parser failure (%s)", Utf8ToWide(errors));
        return 7;
    }
    // Valid JSON need not be an object: "[1]" parses but ends here with 8, so after a 0 the caller
    // can look up members by name. `out` already holds the parsed value at this point.
    if (!out.isObject()) {
        LogToClient(client, kLogError, L"ParseBuffer error#8: json parser failure<%d>", static_cast<int>(out.type()));
        return 8;
    }
    return 0;
}

// Feeds a fresh parser with one whole envelope and parses it; 0 or the error number.
int ParseFresh(CClient* client, CProtocolParser& parser, const void* bytes, std::size_t length, Json::Value& out) {
    if (bytes == nullptr || length == 0) {
        LogToClient(client, kLogError, L"ParseBuffer error#1: invalid data(%x,%x)",
                    reinterpret_cast<std::uintptr_t>(bytes), length);
        return 1;
    }
    // This covers only whether the bytes were taken. An envelope cut short can pass here and then
    // fails in ParseBuffer with 3, as the parser is not done.
    if (!parser.Feed(bytes, length)) {
        LogToClient(client, kLogError, L"ParseBuffer error#2: parser full");
        return 2;
    }
    return ParseBuffer(client, parser, out);
}

}  // namespace

int ParseBuffer(CClient* client, CProtocolParser& parser, Json::Value& out,
                const std::shared_ptr<Crypt::CRsa>& keyPair) {
    // A parser still waiting for bytes counts as an error too, so a caller that gathers an
    // envelope in pieces must wait for IsDone before calling.
    if (parser.IsFailed() || !parser.IsDone()) {
        LogToClient(client, kLogError, L"ParseBuffer error#3: invalid parser state %d / %d",
                    static_cast<int>(parser.IsFailed()), static_cast<int>(parser.IsDone()));
        return 3;
    }
    if (parser.GetContentType() != "json") {
        const std::string& ct = parser.GetContentType();
        LogToClient(client, kLogError, L"ParseBuffer error#4: content type(%s) mismatch",
                    ct.empty() ? std::wstring(L"<nullptr>") : Utf8ToWide(ct));
        return 4;
    }
    if (parser.IsEncrypted()) {
        // The || binds tighter than the conditional: a given key pair wins, otherwise the client's
        // key is used, and without a client the key stays null. The local shared pointer keeps the
        // key alive while DecryptContent works with the raw one.
        const std::shared_ptr<Crypt::CRsa> key = keyPair || client == nullptr ? keyPair : client->GetRsa();
        if (!parser.DecryptContent(key.get())) {
            LogToClient(client, kLogError, L"ParseBuffer error#5: decrypt failure");
            return 5;
        }
    }
    // Has to follow the decryption, since encrypted bytes would not inflate. An Icl of 0 means
    // that the body is used as it stands.
    if (parser.GetIcl() != 0 && !parser.Inflate()) {
        LogToClient(client, kLogError, L"ParseBuffer error#6: inflate failure");
        return 6;
    }
    return ParseJson(client, parser.GetBody(), out);
}

int ParseBuffer(CClient* client, CProtocolParser& parser, Json::Value& out) {
    return ParseBuffer(client, parser, out, nullptr);
}

int ParseBuffer(CClient* client, const void* bytes, std::size_t length, Json::Value& out) {
    CProtocolParser parser;
    return ParseFresh(client, parser, bytes, length, out);
}

int ParseBuffer(CClient* client, const void* bytes, std::size_t length, Json::Value& out, std::string& userName) {
    // The parser is held here rather than inside ParseFresh, because the user name is read from it
    // after the parse.
    CProtocolParser parser;
    const int result = ParseFresh(client, parser, bytes, length, out);
    if (result != 0) {
        return result;
    }
    // On this failure `out` is already filled, while `userName` keeps its old value, as it does on
    // each earlier error.
    if (parser.GetUserName().empty()) {
        LogToClient(client, kLogError, L"ParseBuffer error#10: empty packet username");
        return 10;
    }
    userName = parser.GetUserName();
    return 0;
}
