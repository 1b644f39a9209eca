/*
 * Turns link markup into a flat list of items, one for each word, space, tab and line break,
 * together with the plain text. A reader walks the string once and switches between plain text,
 * link text and target at each single percent sign. "See %here%home%." gives "See", a space,
 * "here" with the target "home", and "."; the plain text is "See here.".
 */
#include "ui/kit/links/LinkText.h"

namespace kit {
namespace {

// The markup read character by character; items are made as words end.
class MarkupReader {
public:
    explicit MarkupReader(const std::wstring& markup) : m_markup(markup) {}

    // Good for one call, as the result is moved out. A link still open at the end is closed with
    // what was read of its target, possibly nothing.
    LinkText Read() {
        for (m_at = 0; m_at < m_markup.size(); ++m_at) {
            Take(m_markup[m_at]);
        }
        EndWord();
        CloseLink();
        return std::move(m_text);
    }

private:
    enum class Part { kText, kLinkText, kTarget };

    wchar_t Next() const { return m_at + 1 < m_markup.size() ? m_markup[m_at + 1] : L'\0'; }

    void Take(wchar_t c) {
        // Tested before the single sign, so "50%%" reads as "50%". For the same reason a link
        // cannot be closed with an empty target by two signs in a row.
        if (c == L'%' && Next() == L'%') {
            ++m_at;
            Append(L'%');
        } else if (c == L'%') {
            Switch();
        } else if (m_part == Part::kTarget) {
            m_target += c;
        } else if (c == L' ' || c == L'\t') {
            EndWord();
            Add({std::wstring(1, c), {}, Link(), m_marked, false, true});
            m_text.plainText += c;
        } else if (c == L'\n') {
            EndWord();
            Add({{}, {}, Link(), m_marked, true, false});
            m_text.plainText += L' ';
        } else if (c != L'\r' || !EndsWord(Next())) {
            Append(c);
        }
    }

    // Decides whether a carriage return is dropped: before a line feed, blank, percent sign or the
    // end it is, so "\r\n" makes one line break; between letters it stays in the word.
    static bool EndsWord(wchar_t c) { return c == L'\0' || c == L' ' || c == L'\t' || c == L'\n' || c == L'%'; }

    void Append(wchar_t c) {
        if (m_part == Part::kTarget) {
            m_target += c;
        } else {
            m_word += c;
        }
    }

    // A single "%" opens a link's text, then its target, then closes it.
    void Switch() {
        EndWord();
        if (m_part == Part::kText) {
            m_part = Part::kLinkText;
            m_linkStart = m_text.items.size();
            // An exclamation mark straight after the opening sign marks the link and is skipped,
            // so it does not show in the text.
            m_marked = Next() == L'!';
            m_at += m_marked ? 1 : 0;
        } else if (m_part == Part::kLinkText) {
            m_part = Part::kTarget;
        } else {
            CloseLink();
        }
    }

    void CloseLink() {
        if (m_part == Part::kText) {
            return;
        }
        // The target comes after the text in the markup, so the items made since the link opened
        // get it only now.
        for (std::size_t i = m_linkStart; i < m_text.items.size(); ++i) {
            m_text.items[i].target = m_target;
        }
        m_target.clear();
        m_marked = false;
        m_part = Part::kText;
        ++m_links;
    }

    // Links are numbered from 0 as they close; the words and blanks of one link share its number,
    // and −1 means plain text.
    int Link() const { return m_part == Part::kText ? -1 : m_links; }

    void EndWord() {
        if (m_word.empty()) {
            return;
        }
        // The plain text must take the word before it is moved into the item; the clear afterwards
        // gives the moved string a known state.
        m_text.plainText += m_word;
        Add({std::move(m_word), {}, Link(), m_marked, false, false});
        m_word.clear();
    }

    void Add(LinkItem item) { m_text.items.push_back(std::move(item)); }

    const std::wstring& m_markup;
    std::size_t m_at = 0;
    LinkText m_text;
    Part m_part = Part::kText;
    std::wstring m_word;
    std::wstring m_target;
    std::size_t m_linkStart = 0;
    bool m_marked = false;
    int m_links = 0;
};

}  // namespace

LinkText ParseLinkMarkup(const std::wstring& markup) {
    return MarkupReader(markup).Read();
}

// One index per link, that of its first item: a link of two words and a blank makes three items
// but one start.
std::vector<std::size_t> LinkStarts(const std::vector<LinkItem>& items) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].IsLink() && (i == 0 || items[i - 1].link != items[i].link)) {
            starts.push_back(i);
        }
    }
    return starts;
}

}  // namespace kit
