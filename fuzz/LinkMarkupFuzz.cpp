// The link control's markup (names, banners and server texts), parsed and laid out as the control does it, in a
// narrow and a wide area with every alignment. Every item shown must lie within the area, and the plain text
// can never be longer than the markup.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "ui/kit/links/LinkText.h"

namespace {

plat::SIZE Measure(const std::wstring& text) {
    return {static_cast<plat::LONG>(text.size() * 7), 12};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::wstring markup;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        markup += static_cast<wchar_t>(data[i] | data[i + 1] << 8);
    }
    kit::LinkText text = kit::ParseLinkMarkup(markup);
    if (text.plainText.size() > markup.size()) {
        std::abort();
    }
    for (const int width : {20, 300}) {
        for (int horizontal = 0; horizontal < 4; ++horizontal) {
            const kit::LinkLayoutArea area{width, 40, 12, horizontal, horizontal % 3, true};
            kit::LayoutLinkItems(text.items, area, Measure);
            for (const auto& item : text.items) {
                if (item.IsVisible() && (item.rect.left < 0 || item.rect.right > width || item.rect.top < 0 ||
                                         item.rect.bottom > area.height)) {
                    std::abort();
                }
            }
        }
    }
    kit::LinkStarts(text.items);
    return 0;
}
