#pragma once

#include "platform/toolkit/icons/Icon.h"

namespace plat {

struct HIMAGELIST__;
using HIMAGELIST = HIMAGELIST__*;

constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILC_COLOR24 = 0x0018;
constexpr UINT ILC_COLOR32 = 0x0020;

// A list of images of one size, kept as 32-bit pixel data whatever colour depth is asked for.
HIMAGELIST ImageList_Create(int width, int height, UINT flags, int initial, int grow);
bool ImageList_Destroy(HIMAGELIST list);
// Adds a copy of the icon scaled to the list's size; its index, or -1.
int ImageList_AddIcon(HIMAGELIST list, HICON icon);
int ImageList_GetImageCount(HIMAGELIST list);
bool ImageList_GetIconSize(HIMAGELIST list, int* width, int* height);
// A new icon of image `index`, which the caller destroys.
HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT flags);

}  // namespace plat
