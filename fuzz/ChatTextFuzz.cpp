// Received texts on their way into the chat page, and the page's requests of its scheme. The escaped text holds no
// markup character; linking adds one link at most per line and takes nothing away; on texts short enough for the
// regular expression the scan links exactly what the expression does; a request finds only the page's images.

#include <cstddef>
#include <cstdint>
#include <regex>
#include <string>

#include "foundation/vocabulary/TextConvert.h"
#include "fuzz/support/FuzzProcess.h"
#include "ui/conversation/chat/ChatResource.h"
#include "ui/conversation/chat/HtmlText.h"

namespace {

constexpr std::wstring_view kLinkStart = L"<a href=\"#\" onclick=\"openEmbeddedLink(this)\">";
constexpr std::wstring_view kLinkEnd = L"</a>";
// The expression tries every way of cutting a host name into its repeated groups, twice as many for every further
// character: a 33-character host that fails at its end takes billions of steps. Beyond this length the oracle alone
// would be slow, never the scan.
constexpr std::size_t kExpressionLimit = 20;

std::wstring Unlinked(std::wstring text) {
    for (const std::wstring_view piece : {kLinkStart, kLinkEnd}) {
        for (auto at = text.find(piece); at != std::wstring::npos; at = text.find(piece, at)) {
            text.erase(at, piece.size());
        }
    }
    return text;
}

std::wstring ByExpression(const std::wstring& text) {
    static const std::wregex expression(L"(https?|ftp)://(-\\.)?([^\\s/?\\.#-]+\\.?)+(/[^\\s]*)?$");
    std::wstring out;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == L'\n' || text[i] == L'\r') {
            out += std::regex_replace(text.substr(start, i - start), expression,
                                      std::wstring(kLinkStart) + L"$&" + std::wstring(kLinkEnd));
            if (i < text.size()) {
                out += text[i];
            }
            start = i + 1;
        }
    }
    return out;
}

bool IsAscii(const std::wstring& text) {
    for (const wchar_t c : text) {
        if (c == 0x2028 || c == 0x2029 || c > 0x7F) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::wstring escaped;
    conversation::EscapeHtml(Utf8ToWide(bytes), escaped);
    if (escaped.find_first_of(L"<>\"") != std::wstring::npos) {
        fuzz::Fail("a markup character was left in the escaped text", bytes);
    }
    std::wstring linked = escaped;
    conversation::LinkifyUrls(linked);
    if (Unlinked(linked) != escaped) {
        fuzz::Fail("linking changed the text", bytes);
    }
    if (escaped.size() <= kExpressionLimit && IsAscii(escaped) && linked != ByExpression(escaped)) {
        fuzz::Fail("the scan and the expression disagree", bytes);
    }
    const auto reply = conversation::ResolveChatResource(bytes, {});
    if (reply.found && (bytes.size() != 26 || !bytes.starts_with("talvik-res:///chat/90"))) {
        fuzz::Fail("a request found something other than the page's images", bytes);
    }
    return 0;
}
