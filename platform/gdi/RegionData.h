#pragma once

// The region behind a region handle, shared by the device contexts and the window system. A value type over a
// cairo region.

#include <cairo.h>

#include <vector>

#include "platform/gdi/Region.h"

namespace plat::detail {

class RegionData {
public:
    RegionData();
    explicit RegionData(const RECT& rect);
    // The union of the rectangles.
    explicit RegionData(const std::vector<RECT>& rects);
    RegionData(const RegionData& other);
    RegionData& operator=(const RegionData& other);
    ~RegionData();

    cairo_region_t* Get() const { return m_region; }
    bool IsEmpty() const;
    RECT Box() const;
    // NULLREGION, SIMPLEREGION or COMPLEXREGION.
    int Kind() const;
    void Intersect(const RegionData& other);
    void Unite(const RegionData& other);
    void Subtract(const RegionData& other);
    void Translate(int dx, int dy);
    bool operator==(const RegionData& other) const;
    // The region's rectangles, banded: by rows from the top, each row from the left.
    std::vector<RECT> Rectangles() const;
    // Adds every rectangle of the region to the cairo path.
    void AddToPath(cairo_t* cr) const;

private:
    cairo_region_t* m_region;
};

RECT ToRect(const cairo_rectangle_int_t& rect);
cairo_rectangle_int_t ToCairo(const RECT& rect);

}  // namespace plat::detail

namespace plat {

struct RegionObject {
    detail::RegionData data;
};

}  // namespace plat
