// Report addresses as the branding gives them, split for the upload: the port is never 0, the path always begins
// with "/", the host holds no "/", and only the "https" scheme makes the upload secure.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <string>

#include "foundation/vocabulary/TextConvert.h"
#include "fuzz/support/FuzzProcess.h"
#include "net/CNetworkReportProblem.h"

namespace {

bool StartsWithHttps(const std::wstring& url) {
    const std::wstring scheme = L"https://";
    if (url.size() < scheme.size()) {
        return false;
    }
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        if (std::towlower(url[i]) != static_cast<std::wint_t>(scheme[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::wstring url = Utf8ToWide(text);
    const auto address = CNetworkReportProblem::ParseUrl(url);
    if (address.port == 0) {
        fuzz::Fail("a report address without a port", text);
    }
    if (address.path.empty() || address.path.front() != L'/') {
        fuzz::Fail("a path that does not begin with /", text);
    }
    if (address.host.find(L'/') != std::wstring::npos) {
        fuzz::Fail("a host holding /", text);
    }
    if (address.secure != StartsWithHttps(url)) {
        fuzz::Fail("secure without the https scheme, or not secure with it", text);
    }
    return 0;
}
