#pragma once

#include "platform/ui/Messages.h"

// The zones of one contact row, in the list's client coordinates; an empty rectangle is an absent zone.
struct RowLayout {
    plat::RECT text;
    plat::RECT icon;
    plat::RECT newMessages;
    plat::RECT outgoing;
    plat::RECT incoming;
    plat::RECT replay;
    plat::RECT solo;
    plat::RECT muted;
    plat::RECT logo;
};

// The row and zone the mouse is over, kept by each list; -1 for no row.
struct RowHover {
    int index = -1;
    bool outgoing = false;
    bool incoming = false;
    bool newMessages = false;
    bool replay = false;
    bool solo = false;
    bool muted = false;
    bool logo = false;

    bool operator==(const RowHover&) const = default;
};
