/*
 * Divides a recents row into zones without painting. The icon and the text rectangle are placed
 * first; each zone taken afterwards shrinks that rectangle, and what remains is the room for the
 * title and second line. The order of the calls is therefore the order on screen, from right to
 * left.
 */
#include "ui/contacts/rows/RecentRowLayout.h"

#include <algorithm>

#include "ui/contacts/rows/CAnimationSource.h"
#include "ui/contacts/rows/RowZones.h"

namespace contactsui {
namespace {

constexpr int kThumbnailMaxWidth = 80;

plat::SIZE FrameSize(const CAnimation& image) {
    return {image.GetFrameWidth(), image.GetFrameHeight()};
}

// The picture zone's size: the picture symbol in compact mode, else a thumbnail box of the row's height; the
// location icon of the mode for a location.
plat::SIZE PictureSize(const plat::RECT& row, RecentMessageKind message, const RecentRowImages& images) {
    if (message == RecentMessageKind::kLocation) {
        return FrameSize(images.icons.GetAnimation(images.compact ? CAnimationSource::kLocationSmall
                                                                  : CAnimationSource::kLocationLarge));
    }
    if (message != RecentMessageKind::kPicture) {
        return {0, 0};
    }
    if (images.compact) {
        return FrameSize(images.icons.GetAnimation(CAnimationSource::kPicture));
    }
    // A 40 px row gives a height of 36 and a width of 72; a 50 px row gives 46, with the width
    // held at 80 instead of 92.
    const int height = row.bottom - row.top - 4;
    return {std::min(2 * height, kThumbnailMaxWidth), height};
}

}  // namespace

RecentRowLayout LayoutRecentRow(const plat::RECT& row, RecentMessageKind message, const RecentRowFlags& flags,
                                const RecentRowImages& images) {
    RecentRowLayout layout;
    CAnimationSource& icons = images.icons;
    PlaceIconAndText(
        row, icons.GetAnimation(images.compact ? CAnimationSource::kStatusSmall : CAnimationSource::kStatusLarge),
        images.compact, layout.icon, layout.text);
    const auto take = [&](plat::RECT& zone, plat::SIZE size) {
        TakeZone(layout.text, zone, size, CentredTop(row, size.cy));
    };
    const auto takeImage = [&](plat::RECT& zone, CAnimationSource::Slot slot) {
        take(zone, FrameSize(icons.GetAnimation(slot)));
    };
    // An absent zone is taken into a local rectangle that is then dropped: the text shrinks as
    // usual, but the zone in the layout stays empty and so is neither painted nor hit.
    const auto takeOrReserve = [&](bool shown, plat::RECT& zone, CAnimationSource::Slot slot) {
        plat::RECT reserved{};
        takeImage(shown ? zone : reserved, slot);
    };
    takeOrReserve(flags.unread > 0, layout.newMessages, CAnimationSource::kNewMessages);
    takeOrReserve(flags.replayShown, layout.replay, CAnimationSource::kReplay);
    if (flags.logo) {
        // The logo has the size and top of the status icon instead of being centred by its own
        // height.
        TakeZone(layout.text, layout.logo, {layout.icon.right - layout.icon.left, layout.icon.bottom - layout.icon.top},
                 layout.icon.top);
    }
    if (flags.play && message == RecentMessageKind::kVoice) {
        take(layout.play, images.playFrame);
    }
    const plat::SIZE picture = PictureSize(row, message, images);
    // Leaves out messages without a picture, and thumbnails in rows of 4 px or less, whose size
    // would be zero or negative.
    if (picture.cx > 0 && picture.cy > 0) {
        take(layout.picture, picture);
    }
    if (flags.solo) {
        takeImage(layout.solo, CAnimationSource::kSolo);
    }
    if (flags.muted) {
        takeImage(layout.muted, CAnimationSource::kMuted);
    }
    if (flags.outgoing) {
        // Sized from the set-up icon even when the message is already connected, so the zones do
        // not shift between the two states.
        takeImage(layout.outgoing, CAnimationSource::kOutgoingSetUp);
    }
    if (flags.incoming) {
        takeImage(layout.incoming, CAnimationSource::kIncoming);
    }
    return layout;
}

}  // namespace contactsui
