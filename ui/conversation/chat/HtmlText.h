#pragma once

#include <string>
#include <string_view>

namespace conversation {

// Appends `text` (up to its first null character) to `out` as HTML text: the double quote, the ampersand and the
// angle brackets become entities; apostrophes and control characters stay as they are.
void EscapeHtml(std::wstring_view text, std::wstring& out);

// Wraps the web address that ends a line, when one does, in a link that hands it to the page's
// openEmbeddedLink. A line is what lies between line terminators (LF, CR, U+2028, U+2029), so the lines of a CR LF
// text are found too. The address is the longest one that reaches the line's end: a scheme http, https or ftp,
// "://", an optional "-.", a host of dot-separated parts without blanks or any of "/?.#-" (a dot may end it), and
// an optional path from "/" without blanks. A linear scan: a received text never costs more than its length.
void LinkifyUrls(std::wstring& text);

}  // namespace conversation
