#pragma once

#include <string>

#include "ui/contacts/tabs/RecentsNotice.h"

class CucooClock;

namespace LNG {
class CSection;
}

namespace contactsui {

// The recents tab's texts from its language section, each built-in one where the section has none, and the
// links' markups made from them.
struct RecentTabTexts {
    std::wstring title;
    std::wstring hint;
    std::wstring empty;
    std::wstring notFound;
    std::wstring loading;
    std::wstring countMarkup;
    std::wstring dismissMarkup;

    // Without a section, the built-in texts.
    static RecentTabTexts Load(LNG::CSection* section);
    // Empty for none.
    std::wstring NoticeText(RecentsNotice notice) const;
};

// The clock's unit names and suffix replaced at once by the section's, which the rows' ages are written in; a unit
// the section names nothing for keeps its name.
void ApplyClockTexts(LNG::CSection& section, CucooClock& clock);

}  // namespace contactsui
