#pragma once

#include "platform/toolkit/icons/Icon.h"
#include "ui/kit/wizards/WizardSheet.h"

namespace WIZARDS {

// The wizard frame with built-in texts (the configuration download and ad-hoc conversation wizards): the
// program's icon on the sheet; each wizard supplies the header's painting.
class CPropSheet : public WizardSheet {
public:
    explicit CPropSheet(plat::HWND parent);
    ~CPropSheet() override;

protected:
    // The caption "Configure OrvanTeam client" and the banner PNG 258 that the wizards of this frame show.
    void SetProgramCaptionAndBanner();
    void SetUpIconsAndTexts() override;

private:
    plat::HICON m_bigIcon = nullptr;
    plat::HICON m_smallIcon = nullptr;
};

}  // namespace WIZARDS
