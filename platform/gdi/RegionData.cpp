/*
 * Wraps a cairo region as a value: every object owns a cairo region of its own, copies it when
 * copied and destroys it at the end. RECTs hold edges while cairo holds an origin and a size, so
 * ToCairo and ToRect convert on the way in and out.
 */
#include "platform/gdi/RegionData.h"

namespace plat::detail {

RECT ToRect(const cairo_rectangle_int_t& rect) {
    return {rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
}

cairo_rectangle_int_t ToCairo(const RECT& rect) {
    // Crossed sides give a size of zero, not a negative one: {10, 0, 4, 5} becomes x 10, width 0,
    // height 5.
    return {rect.left, rect.top, rect.right > rect.left ? rect.right - rect.left : 0,
            rect.bottom > rect.top ? rect.bottom - rect.top : 0};
}

RegionData::RegionData() : m_region(cairo_region_create()) {}

RegionData::RegionData(const RECT& rect) {
    const cairo_rectangle_int_t r = ToCairo(rect);
    m_region = cairo_region_create_rectangle(&r);
}

RegionData::RegionData(const std::vector<RECT>& rects) {
    std::vector<cairo_rectangle_int_t> parts;
    parts.reserve(rects.size());
    for (const RECT& rect : rects) {
        parts.push_back(ToCairo(rect));
    }
    // cairo merges overlapping parts, so the region may hold another number of rectangles than was
    // passed in.
    m_region = cairo_region_create_rectangles(parts.data(), static_cast<int>(parts.size()));
}

RegionData::RegionData(const RegionData& other) : m_region(cairo_region_copy(other.m_region)) {}

RegionData& RegionData::operator=(const RegionData& other) {
    if (this != &other) {
        // Sharing the pointer instead would make both destructors destroy the same region.
        cairo_region_t* copy = cairo_region_copy(other.m_region);
        cairo_region_destroy(m_region);
        m_region = copy;
    }
    return *this;
}

RegionData::~RegionData() {
    cairo_region_destroy(m_region);
}

bool RegionData::IsEmpty() const {
    return cairo_region_is_empty(m_region);
}

RECT RegionData::Box() const {
    // An empty region gives the all-zero rectangle, whatever its extents say.
    if (IsEmpty()) {
        return {};
    }
    cairo_rectangle_int_t box;
    cairo_region_get_extents(m_region, &box);
    return ToRect(box);
}

int RegionData::Kind() const {
    const int count = cairo_region_num_rectangles(m_region);
    // Two separate squares, or an L shape, need two rectangles and are therefore complex.
    return count == 0 ? NULLREGION : count == 1 ? SIMPLEREGION : COMPLEXREGION;
}

void RegionData::Intersect(const RegionData& other) {
    cairo_region_intersect(m_region, other.m_region);
}

void RegionData::Unite(const RegionData& other) {
    cairo_region_union(m_region, other.m_region);
}

void RegionData::Subtract(const RegionData& other) {
    cairo_region_subtract(m_region, other.m_region);
}

void RegionData::Translate(int dx, int dy) {
    cairo_region_translate(m_region, dx, dy);
}

bool RegionData::operator==(const RegionData& other) const {
    return cairo_region_equal(m_region, other.m_region);
}

std::vector<RECT> RegionData::Rectangles() const {
    const int count = cairo_region_num_rectangles(m_region);
    std::vector<RECT> rects;
    rects.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(m_region, i, &r);
        rects.push_back(ToRect(r));
    }
    return rects;
}

void RegionData::AddToPath(cairo_t* cr) const {
    for (const RECT& r : Rectangles()) {
        // The region's rectangles do not overlap, so one fill covers each pixel once.
        cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
}

}  // namespace plat::detail
