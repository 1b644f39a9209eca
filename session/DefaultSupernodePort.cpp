/*
 * Derives the port number from its text so that the two cannot differ; from_chars would leave 0
 * for text without a number or one above 65535.
 */
#include "session/DefaultSupernodePort.h"

#include <charconv>
#include <cstring>

namespace session {
namespace {

std::uint16_t Parse(const char* text) {
    std::uint16_t port = 0;
    std::from_chars(text, text + std::strlen(text), port);
    return port;
}

const std::uint16_t kDefaultSupernodePort = Parse(kDefaultSupernodePortText);

}  // namespace

std::uint16_t DefaultSupernodePort() {
    return kDefaultSupernodePort;
}

}  // namespace session
