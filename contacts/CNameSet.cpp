/*
 * Keeps folded names in an ordered set, with atomic counters beside it that are changed only while
 * the shared lock is held. Adding, by call or from JSON, goes through one insert step that updates
 * set and counters together, and removal takes both down again. Look-ups read the counters first
 * and take the lock only when those cannot settle the answer. Text from JSON is unescaped, widened
 * and folded before it is stored.
 */
#include "contacts/CNameSet.h"

#include "foundation/vocabulary/CaseFold.h"
#include "foundation/vocabulary/JsonEscape.h"
#include "foundation/vocabulary/TextConvert.h"

namespace {

// The entry's text as the set keeps it; empty when the entry contributes nothing.
std::wstring EntryText(const Json::Value& text) {
    // A null value ends here too, so an object without a "name" member yields an empty text and
    // ReadJson skips it.
    if (!text.isString()) {
        return {};
    }
    std::string utf8 = text.asString();
    return foundation::FoldCase(Utf8ToWide(UnescapeJsonString(utf8)));
}

}  // namespace

CNameSet::CNameSet(std::shared_ptr<THREAD_MISC::CLock> lock, bool objectForm)
    : m_lock(std::move(lock)), m_objectForm(objectForm) {}

bool CNameSet::Add(std::wstring_view name) {
    THREAD_MISC::CGuard guard(*m_lock);
    return Insert(foundation::FoldCase(name));
}

bool CNameSet::Insert(std::wstring folded) {
    // The length is read before the move, which leaves the string in an unspecified state.
    const std::size_t length = folded.size();
    // A duplicate must not touch the counters, or they would no longer fall back to zero when the
    // names are removed.
    if (!m_names.insert(std::move(folded)).second) {
        return false;
    }
    Count(length, 1);
    return true;
}

bool CNameSet::Remove(std::wstring_view name) {
    THREAD_MISC::CGuard guard(*m_lock);
    if (m_names.erase(foundation::FoldCase(name)) == 0) {
        return false;
    }
    Count(name.size(), -1);
    return true;
}

void CNameSet::Count(std::size_t length, int step) {
    if (step > 0) {
        ++m_count;
    } else {
        --m_count;
    }
    // Lengths 0 to 31 have a counter of their own; a longer name shows only in the total.
    if (length < kCountedLengths) {
        if (step > 0) {
            ++m_lengthCounts[length];
        } else {
            --m_lengthCounts[length];
        }
    }
}

bool CNameSet::Contains(std::wstring_view name) const {
    // With only "bob" held, asking for "alice" finds the counter for length 5 at zero and returns
    // without locking. A name of 32 or more characters goes to the locked search unless the set is
    // empty.
    if (m_count == 0 || (name.size() < kCountedLengths && m_lengthCounts[name.size()] == 0)) {
        return false;
    }
    THREAD_MISC::CGuard guard(*m_lock);
    return m_names.contains(foundation::FoldCase(name));
}

void CNameSet::Clear() {
    THREAD_MISC::CGuard guard(*m_lock);
    m_names.clear();
    m_count = 0;
    for (auto& counter : m_lengthCounts) {
        counter = 0;
    }
}

std::uint32_t CNameSet::CopyTo(std::set<std::wstring>& names) const {
    if (m_count == 0) {
        return 0;
    }
    THREAD_MISC::CGuard guard(*m_lock);
    names.insert(m_names.begin(), m_names.end());
    return m_count;
}

void CNameSet::ReadJson(const Json::Value& names, bool& plainEntriesFound) {
    plainEntriesFound = false;
    if (!names.isArray()) {
        return;
    }
    THREAD_MISC::CGuard guard(*m_lock);
    for (const Json::Value& entry : names) {
        std::wstring name;
        if (entry.isString()) {
            name = EntryText(entry);
            // In the object form, ["Bob", {"name":"Al"}] adds "bob" and "al" and sets the flag
            // because of "Bob". An empty plain string does not set it.
            plainEntriesFound = plainEntriesFound || (m_objectForm && !entry.asString().empty());
        } else if (m_objectForm && entry.isObject()) {
            name = EntryText(entry["name"]);
        }
        if (!name.empty()) {
            Insert(std::move(name));
        }
    }
}

void CNameSet::WriteJson(std::string& text) const {
    text += '[';
    if (m_count != 0) {
        THREAD_MISC::CGuard guard(*m_lock);
        for (const std::wstring& name : m_names) {
            std::string utf8 = WideToUtf8(name);
            const std::string quoted = '"' + EscapeJsonString(utf8) + '"';
            text += m_objectForm ? "{\"name\":" + quoted + '}' : quoted;
            text += ',';
        }
        // If the set was emptied between the count test and the lock, the last character is still
        // '[' and stays.
        if (text.back() == ',') {
            text.pop_back();
        }
    }
    text += ']';
}
