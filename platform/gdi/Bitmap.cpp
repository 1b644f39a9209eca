#include "platform/gdi/Bitmap.h"

void plat::DeleteObject(HBITMAP bitmap) {
    delete bitmap;
}
