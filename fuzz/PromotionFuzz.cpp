// The promotion JSON of the service. Its signed text is checked with every signature accepted and every signature
// refused: a refused one never gives a text, and an accepted one signs a compact text that reads back as the
// signed members of the content.

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/support/FuzzProcess.h"
#include "net/PromotionParser.h"
#include "platform/system/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const bool gateway = size > 0 && (data[0] & 1) != 0;
    PromotionText refused;
    if (net::ParsePromotion(
            text, L"de", gateway, [](const std::string&, const std::string&) { return false; }, refused)) {
        fuzz::Fail("content with a refused signature gave a text", text);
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
        fuzz::Fail("the signed text does not read back as the signed members", text + "\n" + signedText);
    }
    if (taken && net::PromotionSignedText(signedRoot) != signedText) {
        fuzz::Fail("the signed text is not stable", text);
    }
    return 0;
}
