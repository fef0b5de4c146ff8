#pragma once

#include <algorithm>
#include <cstdint>

namespace vorlan {

// Coordinates come from files and the clipboard unchecked, so sums are taken the way 32-bit
// hardware takes them (wrapping) instead of overflowing.
inline constexpr int32_t WrapAdd(int32_t a, int64_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// A 64-bit value brought back into 32 bits by saturation, for extents such as bounds.
inline constexpr int32_t ClampToInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Canvas coordinates: x to the right, y downward, one unit per screen pixel.
struct Point {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// A rectangle (left, top, right, bottom). A point lies inside when
// left <= x < right and top <= y < bottom.
struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    bool Contains(Point p) const {
        return left <= p.x && p.x < right && top <= p.y && p.y < bottom;
    }
    int32_t Width() const { return WrapAdd(right, -int64_t(left)); }
    int32_t Height() const { return WrapAdd(bottom, -int64_t(top)); }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The rectangle spanned by two corners in any order.
inline Rect NormalizedRect(Point a, Point b) {
    return Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Widens r so that it covers (left, top, right, bottom).
inline void Widen(Rect& r, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    r.left = std::min(r.left, left);
    r.top = std::min(r.top, top);
    r.right = std::max(r.right, right);
    r.bottom = std::max(r.bottom, bottom);
}

}  // namespace vorlan
