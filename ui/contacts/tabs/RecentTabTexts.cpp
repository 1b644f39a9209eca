/*
 * Turns a language section into the recents tab's texts and the clock's unit names. The tab's
 * texts pass through Text, which supplies a built-in one for a gap, while the clock gets only the
 * names the section has.
 */
#include "ui/contacts/tabs/RecentTabTexts.h"

#include <cstdint>
#include <string_view>

#include "foundation/CSection.h"
#include "foundation/CucooClock.h"
#include "ui/contacts/tabs/UnansweredBar.h"

namespace contactsui {

namespace {

// An empty text counts as missing, so a section cannot blank out a label.
std::wstring Text(LNG::CSection* section, std::string_view key, const wchar_t* fallback) {
    std::wstring text = section ? section->GetText(key) : std::wstring();
    return text.empty() ? std::wstring(fallback) : text;
}

// The clock's unit entries by the seconds they start at.
constexpr struct {
    // The number in each key is the threshold in minutes: 7200 / 60 gives time120. The entries
    // rise, and an age of 5400 seconds lies in the unit that starts at 3600.
    std::uint64_t threshold;
    const char* key;
} kClockUnits[] = {
    {0, "time0"},      {60, "time1"},       {120, "time2"},       {3600, "time60"},
    {7200, "time120"}, {86400, "time1440"}, {172800, "time2880"},
};

}  // namespace

RecentTabTexts RecentTabTexts::Load(LNG::CSection* section) {
    RecentTabTexts texts;
    texts.title = Text(section, "tabtitle", L"Recents");
    texts.hint = Text(section, "hint", L"Recents list");
    texts.empty = Text(section, "empty_list", L"History is empty");
    texts.notFound = Text(section, "empty_list_search", L"Recent message not found");
    texts.loading = Text(section, "loading_list", L"Loading recent messages...");
    texts.countMarkup = UnansweredBar::CountMarkup(Text(section, "unansw_templ", L"Unanswered: $s"));
    texts.dismissMarkup = UnansweredBar::DismissMarkup(Text(section, "dism", L"Dismiss"));
    return texts;
}

std::wstring RecentTabTexts::NoticeText(RecentsNotice notice) const {
    switch (notice) {
        case RecentsNotice::kEmpty:
            return empty;
        case RecentsNotice::kNotFound:
            return notFound;
        case RecentsNotice::kLoading:
            return loading;
        case RecentsNotice::kNone:
            break;
    }
    return {};
}

void ApplyClockTexts(LNG::CSection& section, CucooClock& clock) {
    CucooClock::UnitNames names;
    for (const auto& unit : kClockUnits) {
        std::wstring name = section.GetText(unit.key);
        if (!name.empty()) {
            names.emplace_back(unit.threshold, std::move(name));
        }
    }
    // Unlike the unit names, the suffix is handed over even when empty.
    clock.SetTexts(names, section.GetText("timetrail"));
}

}  // namespace contactsui
