#pragma once

#include <array>

#include "ui/kit/drawing/CAnimation.h"

class CCustomization;

// The icon set of the contacts window: the frame strips its rows, tabs and badges draw from, loaded once and owned
// here. A slot whose image is missing stays empty (no frames). Called on the UI thread.
class CAnimationSource {
public:
    enum Slot {
        kStatusLarge,
        kStatusSmall,
        kNewMessages,
        // Frame 0 solo, frame 1 emergency solo.
        kSolo,
        kReplay,
        kIncoming,
        kOutgoingSetUp,
        kOutgoingConnected,
        kMuted,
        kTabIcons,
        kTabBadges,
        kMessageStatus,
        kPicture,
        kLocationLarge,
        kLocationSmall,
        kSlotCount
    };

    virtual ~CAnimationSource() = default;

    // Every slot from the branding's images, normal or high DPI as the branding chose.
    void LoadImages(const CCustomization& customization);
    CAnimation& GetAnimation(Slot slot) { return m_slots[slot]; }

private:
    std::array<CAnimation, kSlotCount> m_slots;
};
