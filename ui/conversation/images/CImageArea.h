#pragma once

#include <memory>

#include "platform/gdi/CBitmapImage.h"
#include "ui/conversation/images/BufferedPanel.h"

class CGallery;
class CHistoryItemImage;

// The viewer's picture: a black frame, white inside, and the picture scaled into it keeping its proportions. The
// picture comes from its file in the shared-image folder through the layer's decoders, which refuse a picture of
// more pixels than their limit; one that is missing or does not decode leaves the area white. Used on the UI thread.
class CImageArea : public BufferedPanel {
public:
    static constexpr const wchar_t* kClassName = L"CImageArea";

    plat::HWND Create(plat::HWND parent, const plat::RECT& rect);
    // Loads the record's picture from `gallery` (none without one) and repaints.
    void SetImage(const CGallery* gallery, const std::shared_ptr<CHistoryItemImage>& image);
    // The picture's natural size; 0 × 0 without one.
    plat::SIZE GetPictureSize() const;

protected:
    void PaintBuffer(plat::HDC dc, const plat::RECT& client) override;

private:
    void DrawPicture(plat::HDC dc, const plat::RECT& box) const;

    std::shared_ptr<CHistoryItemImage> m_image;
    CBitmapImage m_picture;
};
