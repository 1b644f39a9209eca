/*
 * Filters what a user can do from the chat page: which menu items a right click offers and which
 * navigations go ahead.
 */
#include "ui/conversation/chat/CCustomHostUIHandler.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 3> kCopyItems = {"copy", "copy-link", "select-all"};

std::string_view WithoutFragment(std::string_view uri) {
    return uri.substr(0, uri.find('#'));
}

}  // namespace

std::vector<std::string> CCustomHostUIHandler::ChooseMenuItems(const plat::WebMenuTarget& target,
                                                               const std::vector<std::string>& items) {
    std::vector<std::string> chosen;
    if (!target.selection && !target.link) {
        return chosen;
    }
    // The engine's order is kept, and a copy item it did not offer is not added.
    std::copy_if(items.begin(), items.end(), std::back_inserter(chosen), [](const std::string& item) {
        return std::find(kCopyItems.begin(), kCopyItems.end(), item) != kCopyItems.end();
    });
    return chosen;
}

bool CCustomHostUIHandler::AllowNavigation(const plat::WebNavigation& navigation, const std::string& documentUri) {
    if (navigation.newWindow) {
        return false;
    }
    if (navigation.uri == "about:blank") {
        return true;
    }
    const std::string_view uri = navigation.uri;
    // With "page#m1" shown, "page#m2" passes because both cut down to "page". Plain "page" is
    // refused: without a "#" it would load the document again instead of moving within it.
    return !documentUri.empty() && uri.find('#') != std::string_view::npos &&
           WithoutFragment(uri) == WithoutFragment(documentUri);
}
