/*
 * Shows one picture from the gallery, scaled to fit a white box with a black border. SetImage
 * reads and decodes the file once and asks for a repaint; painting then works from the decoded
 * bitmap and does not touch the file.
 */
#include "ui/conversation/images/CImageArea.h"

#include <string>

#include "history/CGallery.h"
#include "platform/gdi/Blit.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/PictureCoding.h"
#include "platform/gdi/Shapes.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Painting.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"

using namespace plat;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

}  // namespace

HWND CImageArea::Create(HWND parent, const RECT& rect) {
    return CreatePanel(kClassName, parent, rect);
}

// A missing image, gallery or file leaves the bitmap null, and the panel then shows an empty box.
void CImageArea::SetImage(const CGallery* gallery, const std::shared_ptr<CHistoryItemImage>& image) {
    m_image = image;
    std::string bytes;
    HBITMAP bitmap = nullptr;
    if (image && gallery && gallery->ReadImageFile(*image, CGallery::kPicture, bytes)) {
        bitmap = LoadImageFromMemory(bytes.data(), bytes.size(), kWhite);
    }
    // Without one, nothing shows, rather than the picture shown before.
    m_picture.SetBitmap(bitmap);
    Repaint();
}

SIZE CImageArea::GetPictureSize() const {
    return {m_picture.GetWidth(), m_picture.GetHeight()};
}

void CImageArea::PaintBuffer(HDC buffer, const RECT& client) {
    // The whole area is filled black and then white one pixel further in, which leaves the border.
    FillRect(buffer, &client, GetStockBrush(BLACK_BRUSH));
    const RECT inside{1, 1, client.right - 1, client.bottom - 1};
    const HBRUSH white = CreateSolidBrush(kWhite);
    FillRect(buffer, &inside, white);
    DeleteObject(white);
    DrawPicture(buffer, inside);
}

// Width-limited when the picture is not taller for its width than the box, else height-limited; centred across.
void CImageArea::DrawPicture(HDC dc, const RECT& box) const {
    const int width = m_picture.GetWidth();
    const int height = m_picture.GetHeight();
    const int boxWidth = box.right - box.left;
    const int boxHeight = box.bottom - box.top;
    if (width <= 0 || height <= 0 || boxWidth <= 0 || boxHeight <= 0) {
        return;
    }
    int drawWidth = boxWidth;
    // The fit works both ways, so small pictures are enlarged. In a 400 × 300 box, 800 × 400
    // becomes 400 × 200, placed 50 down; 400 × 600 would be too tall and becomes 200 × 300, placed
    // 100 across. The products are taken in 64 bits so that large pictures do not overflow.
    int drawHeight = static_cast<int>(static_cast<long long>(height) * boxWidth / width);
    if (static_cast<long long>(height) * boxWidth > static_cast<long long>(boxHeight) * width) {
        drawHeight = boxHeight;
        drawWidth = static_cast<int>(static_cast<long long>(width) * boxHeight / height);
    }
    m_picture.Draw(dc, box.left + (boxWidth - drawWidth) / 2, box.top + (boxHeight - drawHeight) / 2, drawWidth,
                   drawHeight, 255);
}
