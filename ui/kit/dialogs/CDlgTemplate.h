#pragma once

#include <optional>

#include "platform/toolkit/dialog/DialogTemplate.h"

namespace kit {

// The template resources/DIALOG/<id>.json as a copy in memory; a template that names a font carries the
// system's message font in its place (its point size at the screen's vertical resolution, weight, italic flag
// and face), so that every dialog and page of the program speaks in the desktop's font. Empty when the resource
// is missing or malformed.
std::optional<plat::DialogTemplate> LoadMessageFontTemplate(plat::WORD id);

}  // namespace kit

// The in-memory template of dialog resource N that every dialog and option page is built from.
template <plat::WORD N>
class CDlgTemplate {
public:
    static constexpr plat::WORD kId = N;

    CDlgTemplate() : m_template(kit::LoadMessageFontTemplate(N)) {}

    bool IsValid() const { return m_template.has_value(); }
    // Only when IsValid.
    const plat::DialogTemplate& Get() const { return *m_template; }

private:
    std::optional<plat::DialogTemplate> m_template;
};
