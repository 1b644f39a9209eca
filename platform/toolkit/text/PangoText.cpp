/*
 * Sets up the shared pango context and turns a LOGFONT into what pango needs. A layout starts from
 * CharacterHeight, whose result Describe puts into a description; MetricsOf loads the font for
 * such a description and caches its pixel metrics. CharacterHeight itself asks MetricsOf when it
 * must convert a cell height. The functions that take a PangoText expect the caller to hold its
 * mutex, and none of them locks it.
 */
#include "platform/toolkit/text/PangoText.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangofc-fontmap.h>

namespace plat::detail {
namespace {

constexpr double kDpi = 96.0;
constexpr int kDefaultCharacterHeight = 12;
// The files of the font package the program installs (fonts-dejavu-core).
constexpr const char* kFontFiles[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                      "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"};

PangoText* Create() {
    auto* pango = new PangoText;
    FcConfig* config = FcConfigCreate();
    for (const char* file : kFontFiles) {
        FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file));
    }
    // The font map initialises fontconfig's current configuration, which would otherwise be the system's, read from
    // every configuration file and font cache only to go unused: ours, made current first, is the one it finds.
    FcConfigSetCurrent(config);
    pango->map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(pango->map), config);
    FcConfigDestroy(config);
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(pango->map), kDpi);
    pango->context = pango_font_map_create_context(pango->map);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(pango->context, options);
    cairo_font_options_destroy(options);
    return pango;
}

}  // namespace

PangoText& SharedPango() {
    static PangoText* pango = Create();
    return *pango;
}

Description Describe(const LOGFONT& font, double characterHeight) {
    Description description(pango_font_description_new());
    pango_font_description_set_family(description.get(), "DejaVu Sans");
    // A weight of 0 means no preference and becomes 400; other values pass straight through, as
    // both scales put normal at 400 and bold at 700.
    pango_font_description_set_weight(description.get(),
                                      static_cast<PangoWeight>(font.lfWeight == 0 ? FW_NORMAL : font.lfWeight));
    pango_font_description_set_style(description.get(), font.lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // An absolute size is in device units, so the resolution does not scale it again: 12 pixels
    // are 12288 pango units.
    pango_font_description_set_absolute_size(description.get(), characterHeight * PANGO_SCALE);
    return description;
}

FontMetrics MetricsOf(PangoText& pango, const PangoFontDescription* description) {
    // The family is left out of the key because Describe sets the same one for every font.
    const auto key = std::tuple{pango_font_description_get_size(description),
                                static_cast<int>(pango_font_description_get_weight(description)),
                                static_cast<int>(pango_font_description_get_style(description))};
    if (auto known = pango.metrics.find(key); known != pango.metrics.end()) {
        return known->second;
    }
    PangoFont* loaded = pango_font_map_load_font(pango.map, pango.context, description);
    PangoFontMetrics* metrics = pango_font_get_metrics(loaded, nullptr);
    // Each value is rounded to the nearest pixel on its own, so 11.4 becomes 11 and 12.6 becomes
    // 13.
    const FontMetrics result{PANGO_PIXELS(pango_font_metrics_get_ascent(metrics)),
                             PANGO_PIXELS(pango_font_metrics_get_descent(metrics)),
                             PANGO_PIXELS(pango_font_metrics_get_approximate_char_width(metrics))};
    pango_font_metrics_unref(metrics);
    g_object_unref(loaded);
    pango.metrics.emplace(key, result);
    return result;
}

// A negative height is the character height, a positive one the cell height, which the face's proportions turn
// into a character height.
double CharacterHeight(PangoText& pango, const LOGFONT& font) {
    if (font.lfHeight < 0) {
        return -font.lfHeight;
    }
    if (font.lfHeight == 0) {
        return kDefaultCharacterHeight;
    }
    // Measuring at a large size keeps pixel rounding small in the ratio. If ascent and descent
    // came to 1200 there, a cell height of 24 would give 24 * 1000 / 1200 = 20.
    constexpr double kReference = 1000.0;
    const FontMetrics reference = MetricsOf(pango, Describe(font, kReference).get());
    return font.lfHeight * kReference / (reference.ascent + reference.descent);
}

Layout NewLayout(PangoText& pango, const LOGFONT& font, std::string_view utf8) {
    Layout layout(pango_layout_new(pango.context));
    pango_layout_set_font_description(layout.get(), Describe(font, CharacterHeight(pango, font)).get());
    // The length is passed because the view need not end in a null; pango copies the text and the
    // description, so both may go afterwards.
    pango_layout_set_text(layout.get(), utf8.data(), static_cast<int>(utf8.size()));
    return layout;
}

}  // namespace plat::detail
