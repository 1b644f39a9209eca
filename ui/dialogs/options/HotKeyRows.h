#pragma once

#include <memory>
#include <span>

class CUserSettings;
class IHotKeyData;

namespace NAdvOpt {

// One action row of the hot-key page: the hot key's id (1 speak, 2 handsfree, 3 repeat, 4 the active conversation,
// 5 the mixing switch), its controls and the setting that keeps its key.
struct HotKeyRow {
    int id;
    int check;
    int text;
    int set;
    std::shared_ptr<IHotKeyData> (CUserSettings::*stored)() const;
    bool (CUserSettings::*store)(std::shared_ptr<IHotKeyData>);
};

// The rows from top to bottom; the last, the mixing switch, is shown only with polyphony.
std::span<const HotKeyRow> HotKeyRows();

// The hot keys of favourites 1 to 9 have the ids 101 to 109.
constexpr int kFirstFavouriteHotKey = 101;

}  // namespace NAdvOpt
