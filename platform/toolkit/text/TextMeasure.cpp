#include "platform/toolkit/text/TextMeasure.h"

#include <pango/pangoft2.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

#include "foundation/vocabulary/TextConvert.h"

namespace plat {
namespace {

constexpr double kDpi = 96.0;
constexpr int kDefaultCharacterHeight = 12;

// One font map and context for the process, made on first use and kept: pango's font maps are not meant to be
// used from several threads at once, so every use holds the mutex.
struct Pango {
    std::mutex mutex;
    PangoFontMap* map = nullptr;
    PangoContext* context = nullptr;

    Pango() {
        map = pango_ft2_font_map_new();
        pango_ft2_font_map_set_resolution(PANGO_FT2_FONT_MAP(map), kDpi, kDpi);
        context = pango_font_map_create_context(map);
    }
};

Pango& Instance() {
    static auto* pango = new Pango;
    return *pango;
}

struct Metrics {
    int ascent;
    int descent;
    int averageWidth;
};

struct DescriptionDeleter {
    void operator()(PangoFontDescription* description) const { pango_font_description_free(description); }
};
using Description = std::unique_ptr<PangoFontDescription, DescriptionDeleter>;

Description Describe(const LOGFONT& font, double characterHeight) {
    Description description(pango_font_description_new());
    pango_font_description_set_family(description.get(), "DejaVu Sans");
    pango_font_description_set_weight(description.get(),
                                      static_cast<PangoWeight>(font.lfWeight == 0 ? FW_NORMAL : font.lfWeight));
    pango_font_description_set_style(description.get(), font.lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_absolute_size(description.get(), characterHeight * PANGO_SCALE);
    return description;
}

Metrics MetricsAt(Pango& pango, const PangoFontDescription* description) {
    PangoFont* loaded = pango_font_map_load_font(pango.map, pango.context, description);
    PangoFontMetrics* metrics = pango_font_get_metrics(loaded, nullptr);
    const Metrics result{PANGO_PIXELS(pango_font_metrics_get_ascent(metrics)),
                         PANGO_PIXELS(pango_font_metrics_get_descent(metrics)),
                         PANGO_PIXELS(pango_font_metrics_get_approximate_char_width(metrics))};
    pango_font_metrics_unref(metrics);
    g_object_unref(loaded);
    return result;
}

// The character height (em size) in pixels that the font's height asks for: a negative height is the character
// height, a positive one the cell height, which the face's proportions turn into a character height.
double CharacterHeight(Pango& pango, const LOGFONT& font) {
    if (font.lfHeight < 0) {
        return -font.lfHeight;
    }
    if (font.lfHeight == 0) {
        return kDefaultCharacterHeight;
    }
    constexpr double kReference = 1000.0;
    const Metrics reference = MetricsAt(pango, Describe(font, kReference).get());
    return font.lfHeight * kReference / (reference.ascent + reference.descent);
}

}  // namespace

SIZE MeasureText(const LOGFONT& font, std::wstring_view text) {
    auto& pango = Instance();
    std::lock_guard lock(pango.mutex);
    const Description description = Describe(font, CharacterHeight(pango, font));
    PangoLayout* layout = pango_layout_new(pango.context);
    pango_layout_set_font_description(layout, description.get());
    const std::string utf8 = WideToUtf8(text);
    pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    g_object_unref(layout);
    return {width, height};
}

TEXTMETRIC MeasureFont(const LOGFONT& font) {
    auto& pango = Instance();
    std::lock_guard lock(pango.mutex);
    const double characterHeight = CharacterHeight(pango, font);
    const Metrics metrics = MetricsAt(pango, Describe(font, characterHeight).get());
    TEXTMETRIC text;
    text.tmAscent = metrics.ascent;
    text.tmDescent = metrics.descent;
    text.tmHeight = metrics.ascent + metrics.descent;
    text.tmInternalLeading = std::max<LONG>(0, text.tmHeight - static_cast<LONG>(std::lround(characterHeight)));
    text.tmAveCharWidth = metrics.averageWidth;
    text.tmMaxCharWidth = static_cast<LONG>(std::lround(characterHeight));
    text.tmWeight = font.lfWeight == 0 ? FW_NORMAL : font.lfWeight;
    return text;
}

}  // namespace plat
