#pragma once

#include <set>
#include <string>

// One recipient of a sent voice message: a contact or channel name, its display name and its contact id.
struct HistoryRecipient {
    std::wstring Name;
    std::wstring DisplayName;
    std::string Id;

    // Whether the recipient is something other than a plain contact: its id is not the contact key of its name.
    bool IsChannel() const;
};

// Recipients without an id come first, ordered by name without regard to case; the others by id, byte-wise.
struct HistoryRecipientLess {
    bool operator()(const HistoryRecipient& a, const HistoryRecipient& b) const;
};

using HistoryRecipientSet = std::set<HistoryRecipient, HistoryRecipientLess>;
