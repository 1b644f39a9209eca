#pragma once

#include <json/value.h>

#include <string>

#include "platform/kernel/Time.h"

namespace foundation {
class JsonObjectWriter;
}

namespace Kompex {
class SQLiteStatement;
}

namespace history {

// The review of a picture that a channel lets others see only once a moderator has approved it: 0 none; 1 and 2
// waiting, with the received command that asked for the review (both are stored as 1); 3 and 4 reviewed, with the
// reviewer; 5 timed out. The reviewer and the command are stored in the escaped form of hand-built JSON and
// unescaped once when read. A review still waiting for an item more than one hour old has timed out.
class ImageReview {
public:
    int State() const { return m_state; }
    const std::wstring& Reviewer() const { return m_reviewer; }
    const std::string& OriginalCommand() const { return m_originalCommand; }
    // A state outside 0 to 5 is none.
    void Set(int state, std::wstring reviewer);
    void SetOriginalCommand(std::string command) { m_originalCommand = std::move(command); }

    // "rev" with "revCmd" or "rev_by"; nothing for state 0 or a state not listed.
    void WriteJson(foundation::JsonObjectWriter& object) const;
    // `itemTime` is the item's time, which the one-hour rule measures from.
    void ReadJson(const Json::Value& object, plat::FILETIME itemTime);
    void Bind(Kompex::SQLiteStatement& statement) const;
    void LoadFromRow(const Kompex::SQLiteStatement& row, plat::FILETIME itemTime);

private:
    bool IsWaiting() const;
    bool IsReviewed() const;
    // A waiting review of an item more than one hour old times out.
    void ApplyTimeout(plat::FILETIME itemTime);

    int m_state = 0;
    std::wstring m_reviewer;
    std::string m_originalCommand;
};

}  // namespace history
