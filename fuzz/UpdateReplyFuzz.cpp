// The update service's reply, as the updater reads it: an accepted reply names a version whose parsed form
// survives its own formatting, and compares equal to itself with a trailing zero added.

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/support/FuzzProcess.h"
#include "net/CVersion.h"
#include "net/UpdateReply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Json::Value reply = net::ParseUpdateReply(text);
    if (reply.isNull()) {
        return 0;
    }
    if (!reply["version"].isString() || !reply["url"].isString()) {
        fuzz::Fail("an accepted reply lacks its version or url text", text);
    }
    const CVersion version = CVersion::Parse(reply["version"].asString());
    if (CVersion::Parse(version.Format()).Format() != version.Format()) {
        fuzz::Fail("a version changed through its formatting", text);
    }
    if (!version.IsEmpty() && !(CVersion::Parse(version.Format() + ".0") == version)) {
        fuzz::Fail("a trailing zero changed a version", text);
    }
    return 0;
}
