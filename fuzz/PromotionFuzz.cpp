// The promotion JSON of the service. Its signed text is checked with every signature accepted and every signature
// refused: a refused one never gives a text, and an accepted one signs a compact text that reads back as the
// signed members of the content.

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "net/PromotionParser.h"
#include "platform/system/Json.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "%s\n%s\n", what, detail.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const bool gateway = size > 0 && (data[0] & 1) != 0;
    PromotionText refused;
    if (net::ParsePromotion(
            text, L"de", gateway, [](const std::string&, const std::string&) { return false; }, refused)) {
        Fail("content with a refused signature gave a text", text);
    }
    std::string signedText;
    PromotionText accepted;
    const bool taken = net::ParsePromotion(
        text, L"de", gateway,
        [&](const std::string& signedPart, const std::string&) {
            signedText = signedPart;
            return true;
        },
        accepted);
    if (signedText.empty()) {
        return 0;
    }
    Json::Value signedRoot;
    if (!signedText.ends_with('\n') || !plat::ParseJson(signedText, signedRoot, nullptr, plat::JsonSyntax::kStrict) ||
        !signedRoot.isObject() || !signedRoot["app"].isObject() || !signedRoot["gateway"].isObject()) {
        Fail("the signed text does not read back as the signed members", text + "\n" + signedText);
    }
    if (taken && net::PromotionSignedText(signedRoot) != signedText) {
        Fail("the signed text is not stable", text);
    }
    return 0;
}
