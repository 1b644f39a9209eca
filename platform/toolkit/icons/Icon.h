#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/Messages.h"

namespace plat {

struct HICON__;
using HICON = HICON__*;

// An icon is pixel data: rows from the top, each pixel 0xAARRGGBB with straight (not premultiplied) alpha.
struct IconPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;

    bool operator==(const IconPixels&) const = default;
};

// The system icons, our own artwork drawn at any size.
constexpr int IDI_APPLICATION = 32512;
constexpr int IDI_ERROR = 32513;
constexpr int IDI_QUESTION = 32514;
constexpr int IDI_WARNING = 32515;
constexpr int IDI_INFORMATION = 32516;
constexpr int IDI_WINLOGO = 32517;

HICON CreateIconFromPixels(const IconPixels& pixels);
bool GetIconPixels(HICON icon, IconPixels* pixels);
// A copy of the icon scaled to `width` × `height` (0: its own size); the caller destroys it.
HICON CopyIcon(HICON icon, int width = 0, int height = 0);
// Destroying a shared icon (from LoadIcon) does nothing.
bool DestroyIcon(HICON icon);

// The shared system icon at the system's icon size (SM_CXICON); never destroyed.
HICON LoadIcon(int systemIcon);
// A system icon drawn at the given size (0: the system's icon size), which the caller destroys; null, with
// ERROR_RESOURCE_NAME_NOT_FOUND, for an identifier that names no system icon. The program's own icons come with
// the image decoders.
HICON LoadIconImage(int id, int width, int height);

}  // namespace plat
