#pragma once

#include <string>
#include <string_view>

namespace foundation {

// A mail link ("mailto:" and an address, then "?" and fields joined by "&") reduced to the fields that only fill in
// a message: subject, body, cc and bcc. Any other field ("attach" and the like, which some mail programs honour) is
// dropped, so that a link from a message cannot make the mail program attach a local file or act otherwise. Field
// names are compared after percent-decoding and ignoring ASCII case; kept fields stay as they were written.
std::wstring KeepMessageFieldsOfMailto(std::wstring_view link);

}  // namespace foundation
