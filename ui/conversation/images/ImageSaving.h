#pragma once

#include <string>

#include "platform/ui/Messages.h"

class CGallery;
class CHistoryItemImage;

namespace conversation {

// What saving a picture says when the copy fails: the message, "$s" standing for the path, and its caption.
struct SaveFailureTexts {
    std::wstring message;
    std::wstring caption;
};

// Saves the picture's file under a name the user chooses in the desktop's Save dialog over `owner`, offered in the
// user's pictures folder as "Orvan_", the sender and its time; a name the file system cannot take is offered again
// without the sender. The copy replaces a file the user chose to replace and is the user's alone (mode 0600); a
// failure is told in a message box. Nothing happens when the user cancels. On the UI thread.
void SaveImageAs(plat::HWND owner, const CGallery* gallery, const CHistoryItemImage& image, const std::wstring& sender,
                 const SaveFailureTexts& texts);

}  // namespace conversation
