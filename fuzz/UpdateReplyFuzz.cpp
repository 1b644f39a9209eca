// The update service's reply, as the updater reads it: an accepted reply names a version whose parsed form
// survives its own formatting, and compares equal to itself with a trailing zero added.

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "net/CVersion.h"
#include "net/UpdateReply.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "%s\n%s\n", what, detail.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Json::Value reply = net::ParseUpdateReply(text);
    if (reply.isNull()) {
        return 0;
    }
    if (!reply["version"].isString() || !reply["url"].isString()) {
        Fail("an accepted reply lacks its version or url text", text);
    }
    const CVersion version = CVersion::Parse(reply["version"].asString());
    if (CVersion::Parse(version.Format()).Format() != version.Format()) {
        Fail("a version changed through its formatting", text);
    }
    if (!version.IsEmpty() && !(CVersion::Parse(version.Format() + ".0") == version)) {
        Fail("a trailing zero changed a version", text);
    }
    return 0;
}
