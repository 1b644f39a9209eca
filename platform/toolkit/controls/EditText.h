#pragma once

// The text of an edit box with its selection and limit, apart from any window. Positions are character indices;
// the selection runs from the anchor (where it started) to the caret.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/toolkit/controls/Edit.h"

namespace plat::detail {

class EditText {
public:
    const std::wstring& Text() const { return m_text; }
    std::size_t Caret() const { return m_caret; }
    std::size_t Anchor() const { return m_anchor; }
    std::size_t SelectionStart() const { return std::min(m_anchor, m_caret); }
    std::size_t SelectionEnd() const { return std::max(m_anchor, m_caret); }
    std::wstring_view Selected() const;
    bool HasSelection() const { return m_anchor != m_caret; }

    std::size_t Limit() const { return m_limit; }
    // 0 lifts the limit to its maximum.
    void SetLimit(std::size_t limit) { m_limit = limit ? limit : kEditMaxLimit; }

    // Replaces everything, whatever the limit; the caret goes to the start.
    void SetText(std::wstring text);
    // Positions beyond the text stand for its end.
    void Select(std::size_t anchor, std::size_t caret);
    // Moves the caret; with `extend` the anchor stays, otherwise the selection collapses there.
    void MoveCaret(std::size_t to, bool extend);

    // Replaces the selection with as much of `text` as the limit lets in; the caret ends after it. Returns the
    // characters inserted; `truncated` tells whether the limit cut any off.
    std::size_t ReplaceSelection(std::wstring_view text, bool& truncated);
    // Deletes the selection, else the character before (backwards) or after the caret; false when nothing went.
    bool Erase(bool backwards);

    // The line breaks of a multi-line box are "\r\n".
    std::size_t LineOf(std::size_t index) const;
    std::size_t LineStart(std::size_t line) const;
    std::size_t LineEnd(std::size_t line) const;
    std::size_t LineCount() const;

private:
    std::wstring m_text;
    std::size_t m_anchor = 0;
    std::size_t m_caret = 0;
    std::size_t m_limit = kEditDefaultLimit;
};

}  // namespace plat::detail
