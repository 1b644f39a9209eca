#pragma once

#include <string>
#include <vector>

#include "platform/webview/WebView.h"

// How the chat page's view shows itself: which of the engine's menu items a right click shows and where the page may
// go. The page is the program's own and shows other users' texts, so it never leaves the program's document: links
// in messages open outside through window.external, never in the view.
class CCustomHostUIHandler {
public:
    // Over a selection or a link, the engine's copy items alone (Copy, Copy Link Address, Select All); elsewhere
    // none, so that no menu shows.
    static std::vector<std::string> ChooseMenuItems(const plat::WebMenuTarget& target,
                                                    const std::vector<std::string>& items);
    // about:blank and a move to a fragment of the document shown (`documentUri`) go ahead; anything else, a new
    // window included, is cancelled. The program's own loads never ask.
    static bool AllowNavigation(const plat::WebNavigation& navigation, const std::string& documentUri);
};
