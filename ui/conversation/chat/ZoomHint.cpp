/*
 * Turns the zoom hint's text into link markup: "a %b%" becomes "a %b%link%", and "a" becomes
 * "a%here%here%".
 */
#include "ui/conversation/chat/ZoomHint.h"

namespace conversation {

std::wstring ZoomHintMarkup(const std::wstring& text) {
    if (text.find(L"%%") != std::wstring::npos) {
        return text;
    }
    const std::size_t last = text.rfind(L'%');
    if (last == std::wstring::npos) {
        return text + L"%here%here%";
    }
    std::wstring markup = text;
    markup.insert(last, L"%link");
    return markup;
}

}  // namespace conversation
