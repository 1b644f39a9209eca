// The replies a picture server and the load servers give to the picture, password and contact-list requests, as the
// commands read them: the first byte picks the content type the download expects and splits the record, a reply
// envelope, into pieces as a connection delivers them; the parser whole goes to the picture download's reader, and
// its JSON object, where it has one, to the readers of "setpass", "set_buddy_list" and "get_buddy_list". None may
// throw, and what they derive stays among the values the commands know: a picture only of the content type expected
// and never empty, an error text only from a JSON reply, the password codes 0, 1 and 2 (0 only for "success"), the
// store codes 0 and 7.

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "commands/LoadServerReplies.h"
#include "commands/PictureReply.h"
#include "foundation/vocabulary/AsciiText.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/FuzzProcess.h"
#include "fuzz/support/KeyPair.h"
#include "fuzz/support/ReplyPieces.h"
#include "net/CProtocolParser.h"
#include "net/CRsa.h"
#include "net/ParseBuffer.h"

namespace {

constexpr const char* kExpectedTypes[] = {"image/jpeg", "image/png", "json", ""};

bool IsSuccess(const Json::Value& reply) {
    const Json::Value& status = reply["status"];
    return status.isString() && foundation::EqualsAsciiNoCase(status.asString(), "success");
}

void CheckPicture(CProtocolParser& parser, const std::string& expected) {
    const commands::PictureReply reply = commands::PictureReply::Read(parser, expected, fuzz::KeyPair().get());
    using Kind = commands::PictureReply::Kind;
    if (reply.kind == Kind::Picture && (!reply.bytes || reply.bytes->empty() || parser.GetContentType() != expected)) {
        fuzz::Fail("a picture the download must not keep", parser.GetContentType());
    }
    if (reply.kind == Kind::Error && parser.GetContentType() != "json") {
        fuzz::Fail("an error text from a reply that is no JSON", parser.GetContentType());
    }
}

void CheckAccountReplies(const Json::Value& reply) {
    std::string error;
    const int password = commands::PasswordChangeCode(reply, error);
    if ((password != 0 && password != 1 && password != 2) || (password == 0) != IsSuccess(reply)) {
        fuzz::Fail("a password code the wizard does not know", std::to_string(password));
    }
    const int store = commands::ContactListStoreCode(reply, error);
    if ((store != 0 && store != 7) || (store == 0) != IsSuccess(reply)) {
        fuzz::Fail("a store code the poster does not know", std::to_string(store));
    }
    if (commands::ReadFetchedList(reply) == commands::FetchedList::List && !reply["contact_list"].isArray()) {
        fuzz::Fail("a fetched list that is no array", "contact_list");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    const std::uint8_t choice = input.Byte();
    const std::string expected = kExpectedTypes[choice % std::size(kExpectedTypes)];
    const auto stream = input.Record();
    CProtocolParser replyParser;
    if (fuzz::ReceiveInPieces(replyParser, stream, static_cast<std::uint8_t>(choice >> 2))) {
        CheckPicture(replyParser, expected);
    }
    CProtocolParser jsonParser;
    Json::Value reply;
    if (fuzz::ReceiveInPieces(jsonParser, stream, 0) && ParseBuffer(nullptr, jsonParser, reply, fuzz::KeyPair()) == 0) {
        CheckAccountReplies(reply);
    }
    return 0;
}
