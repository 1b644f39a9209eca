#pragma once

#include "ui/kit/controls/CODButton.h"

// An image button that can stay latched: drawn pressed while latched, else as it is held.
class CODPushButton : public CODButton {
public:
    using CODButton::CODButton;

    void SetLatched(bool latched);
    bool IsLatched() const { return m_latched; }

protected:
    int GetFrameIndex(const plat::DRAWITEMSTRUCT& item) override;

private:
    bool m_latched = false;
};
