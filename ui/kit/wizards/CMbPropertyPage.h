#pragma once

#include <string>

#include "ui/kit/wizards/CPropPage.h"
#include "ui/kit/wizards/PageTitles.h"

namespace WIZARDS {

// A wizard page whose titles come from the localisation: the page title is the section's "title", the header
// title its subsection's "title", each with "%name%" replaced by the product name.
template <plat::WORD N, class T>
class CMbPropertyPage : public CPropPage<N, T> {
public:
    CMbPropertyPage(CClient* client, const char* section, const char* subsection)
        : CPropPage<N, T>(LocalisedTitle(client, section, nullptr), LocalisedTitle(client, section, subsection)) {}
};

}  // namespace WIZARDS
