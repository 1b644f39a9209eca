/*
 * Builds outgoing envelope headers from fixed formats. Each public function names its required
 * arguments and its format, Format checks the arguments and produces the text, and Emit copies it
 * into the caller's buffer or leaves that empty. An empty string is the one failure signal between
 * the two, so every refusal ends as length 0.
 */
#include "net/EnvelopeTemplates.h"

#include <fmt/printf.h>

#include <algorithm>
#include <initializer_list>
#include <string>

#include "net/EnvelopeHeader.h"

namespace {

constexpr const char* kMagic = "MB";

bool IsGiven(const char* value) {
    return value != nullptr && *value != '\0';
}

bool AllGiven(std::initializer_list<const char*> values) {
    return std::all_of(values.begin(), values.end(), IsGiven);
}

// Null passes here because a missing value is the concern of the required list.
bool IsLineSafe(const char* value) {
    return value == nullptr || net::IsHeaderValueText(value);
}

// Lets the check in Format run over numbers as well as texts; digits cannot break a line.
bool IsLineSafe(unsigned) {
    return true;
}

std::size_t Emit(char* buffer, std::size_t size, const std::string& text) {
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    // A text as long as the buffer is refused too, since the terminator needs one byte more: 10
    // characters need a size of 11.
    if (text.empty() || text.size() >= size) {
        buffer[0] = '\0';
        return 0;
    }
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = '\0';
    return text.size();
}

// The header text, or empty when a required argument is missing or a written one would break its line.
template <class... Args>
std::string Format(std::initializer_list<const char*> required, const char* format, const Args&... args) {
    // Only the values in `args` are checked for line breaks; a required value that is not written
    // is tested for presence alone.
    if (!AllGiven(required) || !(IsLineSafe(args) && ...)) {
        return {};
    }
    // The magic fills the first "%s" of each format, so the arguments start at the second
    // placeholder.
    return fmt::sprintf(format, kMagic, args...);
}

}  // namespace

std::size_t FormatMediaHeader(char* buffer, std::size_t size, const char* userName, const char* destinations,
                              const char* contentType, const char* mid, const char* pid, unsigned duration,
                              unsigned payloadLength) {
    // The user name is listed here but passed to neither format, so leaving it out still refuses
    // the header.
    const std::initializer_list<const char*> required = {userName, contentType, mid, pid};
    const std::string text = IsGiven(destinations)
                                 ? Format(required, "%s\nto:%s\nct:%s\nmid:%s\npid:%s\ndur:%u\ncl:%u\n\n", destinations,
                                          contentType, mid, pid, duration, payloadLength)
                                 : Format(required, "%s\nct:%s\nmid:%s\npid:%s\ndur:%u\ncl:%u\n\n", contentType, mid,
                                          pid, duration, payloadLength);
    return Emit(buffer, size, text);
}

std::size_t FormatConfirmHeader(char* buffer, std::size_t size, const char* contentType, const char* cid,
                                const char* rid, unsigned payloadLength) {
    return Emit(
        buffer, size,
        Format({contentType, cid, rid}, "%s\nct:%s\ncid:%s\nrid:%s\ncl:%u\n\n", contentType, cid, rid, payloadLength));
}

// Writes the length as "cl:0", so the envelope ends with its empty line.
std::size_t FormatUserHeader(char* buffer, std::size_t size, const char* contentType, const char* userName) {
    return Emit(buffer, size,
                Format({contentType, userName}, "%s\nct:%s\nun:%s\ncl:%u\n\n", contentType, userName, 0u));
}

// With "snka", "ann" and "home" the text is "MB\nct:snka\nun:ann\nnw:home\ncl:0\n\n".
std::size_t FormatUserNetworkHeader(char* buffer, std::size_t size, const char* contentType, const char* userName,
                                    const char* network) {
    return Emit(buffer, size,
                Format({contentType, userName, network}, "%s\nct:%s\nun:%s\nnw:%s\ncl:%u\n\n", contentType, userName,
                       network, 0u));
}
