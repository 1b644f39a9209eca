#pragma once

#include <string_view>

// Opens a web or mail link with the desktop's handler (xdg-open). Only http, https and mailto links are opened:
// any other scheme (file:, javascript:, a program path ...) could make a link from a message run or reveal
// something local, so it is refused and logged, as is a link holding blanks, control characters or bidirectional
// formatting characters. A mail link keeps only its subject, body, cc and bcc fields. Nothing happens for an empty
// text. Does not wait for the handler.
void OpenUrl(std::wstring_view url);
