#pragma once

// The one pango font map and context of the process, for measuring and drawing alike, so that what is measured
// is what is drawn. Its fonts are DejaVu Sans's own files alone, with font options set here (greyscale
// antialiasing, no hinting, unhinted metrics), so that a rendering is the same on every machine.

#include <pango/pangocairo.h>

#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "platform/toolkit/text/Font.h"

namespace plat::detail {

struct FontMetrics {
    int ascent;
    int descent;
    int averageWidth;
};

struct PangoText {
    // Pango's font maps are not meant to be used from several threads at once: every use holds the mutex.
    std::mutex mutex;
    PangoFontMap* map = nullptr;
    PangoContext* context = nullptr;
    // Loading a font to read its metrics costs more than laying out a line: they are kept by size and style.
    std::map<std::tuple<int, int, int>, FontMetrics> metrics;
};

PangoText& SharedPango();

struct DescriptionDeleter {
    void operator()(PangoFontDescription* description) const { pango_font_description_free(description); }
};
using Description = std::unique_ptr<PangoFontDescription, DescriptionDeleter>;

// The description of a font at its character height (em size) in pixels, which CharacterHeight gives. With the
// mutex held.
Description Describe(const LOGFONT& font, double characterHeight);
double CharacterHeight(PangoText& pango, const LOGFONT& font);
FontMetrics MetricsOf(PangoText& pango, const PangoFontDescription* description);

struct LayoutDeleter {
    void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
using Layout = std::unique_ptr<PangoLayout, LayoutDeleter>;

// A layout of UTF-8 text in the font, for the shared context. With the mutex held.
Layout NewLayout(PangoText& pango, const LOGFONT& font, std::string_view utf8);

}  // namespace plat::detail
