/*
 * Fills the contacts window's icon slots with bitmaps and sets how each strip is cut into frames.
 * LoadImages passes one bitmap per slot to Load, which empties the slot, sets the bitmap and then
 * the frame width. Row layout later reads the frame sizes and painting draws the frames, both
 * through GetAnimation, so the cut chosen here also decides how wide a badge's zone is.
 */
#include "ui/contacts/rows/CAnimationSource.h"

#include "foundation/CCustomization.h"
#include "platform/gdi/PngResource.h"

namespace {

// How a slot's bitmap is cut: square frames of its height, frames twice as wide as tall, or one frame.
enum class Cut { kSquare, kWide, kWhole };

void Load(CAnimation& slot, plat::HBITMAP bitmap, Cut cut) {
    // Emptying first means a failed reload leaves no frames instead of the previous strip.
    slot.Clear();
    if (!bitmap || !slot.SetBitmap(bitmap)) {
        return;
    }
    // The widths are derived from the bitmap, so it must be set by now: a strip 20 high gets
    // frames 40 wide with kWide. kSquare keeps the frame width that SetBitmap left.
    if (cut == Cut::kWide) {
        slot.SetFrameWidth(slot.GetBitmapHeight() * 2);
    } else if (cut == Cut::kWhole) {
        slot.SetFrameWidth(slot.GetBitmapWidth());
    }
}

}  // namespace

void CAnimationSource::LoadImages(const CCustomization& customization) {
    const plat::COLORREF alpha = plat::CLR_NONE;
    Load(m_slots[kStatusLarge], customization.LoadBuddyLargeImage(alpha), Cut::kSquare);
    Load(m_slots[kStatusSmall], customization.LoadBuddySmallImage(alpha), Cut::kSquare);
    Load(m_slots[kNewMessages], customization.LoadPng304(alpha), Cut::kSquare);
    Load(m_slots[kSolo], customization.LoadPng334(alpha), Cut::kSquare);
    Load(m_slots[kReplay], customization.LoadPng222(alpha), Cut::kWhole);
    Load(m_slots[kIncoming], customization.LoadPng224(alpha), Cut::kWide);
    Load(m_slots[kOutgoingSetUp], customization.LoadPng226(alpha), Cut::kWide);
    Load(m_slots[kOutgoingConnected], customization.LoadPng320(alpha), Cut::kWide);
    Load(m_slots[kMuted], customization.LoadPng363(alpha), Cut::kSquare);
    // Icons and badges use the same image but separate slots, so each has a CAnimation of its own.
    Load(m_slots[kTabIcons], customization.LoadPng1234(alpha), Cut::kSquare);
    Load(m_slots[kTabBadges], customization.LoadPng1234(alpha), Cut::kSquare);
    Load(m_slots[kMessageStatus], customization.LoadPng1235(alpha), Cut::kSquare);
    Load(m_slots[kPicture], plat::LoadPngResource(customization.IsHighDpi() ? 390 : 362, alpha, false), Cut::kSquare);
    Load(m_slots[kLocationLarge], customization.LoadPng406(alpha), Cut::kSquare);
    Load(m_slots[kLocationSmall], customization.LoadPng405(alpha), Cut::kSquare);
}
