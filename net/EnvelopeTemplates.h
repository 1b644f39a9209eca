#pragma once

#include <cstddef>

// Fixed-format envelope headers of the supernode link, written into a caller's buffer of `size` bytes: each
// gives the length written, with a terminator behind it, or 0 (and an empty text) when a required argument is
// missing, a value would break its header line (CR, LF) or the header does not fit with its terminator. A cut
// header would be sent as a broken envelope, so it is never written.

// A voice packet's header, with the destination list only when one is given. Content type, mid, pid and the
// sender's user name are required; the user name is not written (the supernode knows the sender).
std::size_t FormatMediaHeader(char* buffer, std::size_t size, const char* userName, const char* destinations,
                              const char* contentType, const char* mid, const char* pid, unsigned duration,
                              unsigned payloadLength);

// The delivery confirmation of a request.
std::size_t FormatConfirmHeader(char* buffer, std::size_t size, const char* contentType, const char* cid,
                                const char* rid, unsigned payloadLength);

// A body-less header naming the user, and one naming the user and network (the supernode keep-alive is the
// latter with content type "snka").
std::size_t FormatUserHeader(char* buffer, std::size_t size, const char* contentType, const char* userName);
std::size_t FormatUserNetworkHeader(char* buffer, std::size_t size, const char* contentType, const char* userName,
                                    const char* network);
