// The web host's replies and the links the web API client may sign: a code or status is read only from a text
// member of an object, and the host of a link, which decides whether the sid goes with it, never holds a character
// that ends or redirects an authority.

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/vocabulary/CaseFold.h"
#include "foundation/vocabulary/TextConvert.h"
#include "fuzz/support/FuzzProcess.h"
#include "session/WebApiReply.h"
#include "session/WebHostAddress.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const session::WebApiReply reply(text);
    const bool isObject = reply.GetShape() == session::WebApiReply::Shape::kObject;
    if (reply.GetCode() && (!isObject || !reply.GetString("code"))) {
        fuzz::Fail("a code was read from no text member of an object", text);
    }
    if (reply.HasBadStatus() && (!isObject || !reply.GetStatus())) {
        fuzz::Fail("a status was read from no text member of an object", text);
    }
    const std::wstring url = Utf8ToWide(text);
    const std::wstring host = session::LinkHost(url);
    if (host.find_first_of(L"/?#\\@") != std::wstring::npos) {
        fuzz::Fail("a link's host holds a character that ends its authority", text);
    }
    if (!host.empty() && foundation::FoldCase(url).find(host) == std::wstring::npos) {
        fuzz::Fail("a link's host is not part of the link", text);
    }
    return 0;
}
