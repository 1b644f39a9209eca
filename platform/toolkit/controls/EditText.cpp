/*
 * Holds an edit box's text and its selection, kept as an anchor and a caret that may lie in either
 * order. The operations here leave both within the text. Lines are divided by "\r\n" only and
 * found by searching from the start each time, so there is no line table to keep in step with the
 * text.
 */
#include "platform/toolkit/controls/EditText.h"

#include <algorithm>
#include <utility>

namespace plat::detail {

std::wstring_view EditText::Selected() const {
    return std::wstring_view(m_text).substr(SelectionStart(), SelectionEnd() - SelectionStart());
}

void EditText::SetText(std::wstring text) {
    m_text = std::move(text);
    m_anchor = m_caret = 0;
}

void EditText::Select(std::size_t anchor, std::size_t caret) {
    m_anchor = std::min(anchor, m_text.size());
    m_caret = std::min(caret, m_text.size());
}

void EditText::MoveCaret(std::size_t to, bool extend) {
    m_caret = std::min(to, m_text.size());
    if (!extend) {
        m_anchor = m_caret;
    }
}

std::size_t EditText::ReplaceSelection(std::wstring_view text, bool& truncated) {
    const std::size_t start = SelectionStart();
    const std::size_t kept = m_text.size() - (SelectionEnd() - start);
    // With a limit of 10, 9 characters and 2 of them selected, 7 are kept and 3 may come in.
    // SetText ignores the limit, so kept can exceed it, and the comparison stops the subtraction
    // from wrapping.
    const std::size_t room = m_limit > kept ? m_limit - kept : 0;
    truncated = text.size() > room;
    std::size_t length = std::min(text.size(), room);
    // Never split a line break.
    if (length > 0 && length < text.size() && text[length - 1] == L'\r' && text[length] == L'\n') {
        --length;
    }
    m_text.replace(start, SelectionEnd() - start, text.substr(0, length));
    m_anchor = m_caret = start + length;
    return length;
}

bool EditText::Erase(bool backwards) {
    if (!HasSelection()) {
        if (backwards ? m_caret == 0 : m_caret >= m_text.size()) {
            return false;
        }
        // A line break goes as a whole.
        const bool lineBreak = backwards ? m_caret >= 2 && m_text.compare(m_caret - 2, 2, L"\r\n") == 0
                                         : m_text.compare(m_caret, 2, L"\r\n") == 0;
        const std::size_t width = lineBreak ? 2 : 1;
        // The character or line break to delete is first made the selection, so both cases share
        // the removal below.
        m_anchor = backwards ? m_caret - width : m_caret + width;
    }
    const std::size_t start = SelectionStart();
    m_text.erase(start, SelectionEnd() - start);
    m_anchor = m_caret = start;
    return true;
}

std::size_t EditText::LineOf(std::size_t index) const {
    std::size_t line = 0;
    for (std::size_t at = m_text.find(L"\r\n"); at != std::wstring::npos && at < index;
         at = m_text.find(L"\r\n", at + 2)) {
        ++line;
    }
    return line;
}

std::size_t EditText::LineStart(std::size_t line) const {
    std::size_t start = 0;
    for (; line > 0; --line) {
        const std::size_t at = m_text.find(L"\r\n", start);
        if (at == std::wstring::npos) {
            return m_text.size();
        }
        start = at + 2;
    }
    return start;
}

std::size_t EditText::LineEnd(std::size_t line) const {
    const std::size_t start = LineStart(line);
    // The last line has no break after it; find then returns npos, and the minimum turns that into
    // the text's size.
    return std::min(m_text.find(L"\r\n", start), m_text.size());
}

std::size_t EditText::LineCount() const {
    // Empty text has one line, and "ab\r\n" has two, the second one empty.
    return LineOf(m_text.size()) + 1;
}

}  // namespace plat::detail
