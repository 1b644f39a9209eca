/*
 * Joins the parts from left to right, each bringing its own separator or brackets, so signed out
 * with no network, no instance and portable mode off the text is the title name alone.
 */
#include "ui/shell/frame/TitleText.h"

namespace shell {

std::wstring BuildTitleText(const TitleParts& parts) {
    std::wstring text;
    if (parts.signedIn) {
        text += parts.userName + L" - ";
    }
    if (!parts.network.empty()) {
        text += parts.network + L" - ";
    }
    text += parts.titleName;
    if (!parts.instance.empty()) {
        text += L" [" + parts.instance + (parts.portable ? L", portable]" : L"]");
    } else if (parts.portable) {
        text += L" [portable]";
    }
    if (parts.signedIn && parts.serverHistory) {
        text += L" (R)";
    }
    return text;
}

}  // namespace shell
