#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "foundation/CLock.h"
#include "platform/kernel/Time.h"

class HistoryFolder;

// The answered times of recents entries that the legacy answered file held, by recents key, under a lock of their
// own. The first time read for a key stays.
class AnsweredStore {
public:
    void Insert(const std::string& recentId, plat::FILETIME time);
    std::map<std::string, plat::FILETIME> Times() const;

private:
    mutable THREAD_MISC::CLock m_lock;
    std::map<std::string, plat::FILETIME> m_times;
};

namespace history {

// The largest answered file that is read; a larger one is taken as empty.
inline constexpr std::uint64_t kLongestAnsweredFile = 0xFFFFF;

// "<file user name>'s AnsweredItems".
std::string AnsweredFileName(const std::string& fileUserName);

// The text of an answered file, with or without a UTF-8 byte-order mark: a JSON array of {"id": recents key,
// "ts": the time as 16 hexadecimal digits}. Elements without both, or whose time is not 8 bytes, are left out;
// text that is not such an array gives nothing.
void ParseAnsweredItems(std::string_view text, AnsweredStore& answered);

}  // namespace history

// Fills `answered` from the answered file `name` of `folder`, opened for reading only; a missing file, or one
// longer than kLongestAnsweredFile, gives nothing.
void ReadAnsweredItems(AnsweredStore& answered, const HistoryFolder& folder, const std::string& name);
