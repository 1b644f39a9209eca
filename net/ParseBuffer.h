#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include <json/value.h>

class CClient;
class CProtocolParser;

namespace Crypt {
class CRsa;
}

// Turns a done JSON envelope into its JSON object: deciphers (with `keyPair`, or the client's own key pair when
// it is null), inflates and parses the body. Gives 0, or the number of the error it logged through the client
// (level 2): 3 the parser is not done, 4 the content type is not "json", 5 the body cannot be deciphered, 6 it
// cannot be inflated, 7 it is no plain JSON (comments, trailing commas and text after the value are refused), 8 it
// is JSON but not an object.
int ParseBuffer(CClient* client, CProtocolParser& parser, Json::Value& out,
                const std::shared_ptr<Crypt::CRsa>& keyPair);
int ParseBuffer(CClient* client, CProtocolParser& parser, Json::Value& out);
// The same for one whole envelope in `bytes`, read by a fresh parser: 1 for no bytes, 2 when the parser cannot
// take them.
int ParseBuffer(CClient* client, const void* bytes, std::size_t length, Json::Value& out);
// The same, also giving the sender's user name; 10 when the envelope names none.
int ParseBuffer(CClient* client, const void* bytes, std::size_t length, Json::Value& out, std::string& userName);
