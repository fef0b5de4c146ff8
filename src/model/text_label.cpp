/*
 * Handles a text label's hit zones, movement and resizing in canvas coordinates. UpdateHover turns
 * a pointer position into a grip, and that grip steers the later drag: MoveBy shifts the box or
 * hands over to ResizeBy, which reads from it the edges to pull. The hover update therefore has to
 * come before the drag. Drawing is passed on to the painter.
 */
#include "model/text_label.h"

namespace vorlan {

TextLabel::TextLabel() {
    text = "Text Label " + std::to_string(RaiseCounter(Counters::LabelCounter));
}

// No name is built here, but the counter still goes up, as it does for a new label.
TextLabel::TextLabel(FromRecord) {
    RaiseCounter(Counters::LabelCounter);
}

TextLabel::~TextLabel() = default;

void TextLabel::SelectIfInside(const Rect& rect) {
    // Strict on all four sides: with x 10 and width 150, a rect ending at 160 does not select. A
    // label outside keeps its earlier selected state.
    if (rect.left < x && int64_t(x) + width < rect.right && rect.top < y &&
        int64_t(y) + height < rect.bottom) {
        selected = true;
    }
}

void TextLabel::MoveBy(int32_t dx, int32_t dy) {
    // None moves as well, so a selected label the pointer is not over follows the rest of the
    // selection.
    if (grip == LabelGrip::None || grip == LabelGrip::Body) {
        x = WrapAdd(x, dx);
        y = WrapAdd(y, dy);
    } else {
        ResizeBy(dx, dy);
    }
}

namespace {

// Inside test in 64 bits: a label read from a file may stand at the end of the coordinate
// range or carry any width and height.
bool Inside(Point p, int64_t left, int64_t top, int64_t right, int64_t bottom) {
    return left <= p.x && p.x < right && top <= p.y && p.y < bottom;
}

}  // namespace

bool TextLabel::HitTest(Point point) const {
    // The band widens the box outwards: x 100 and width 150 are hit from 97 to 252.
    const int64_t b = LabelEdgeBand;
    return Inside(point, int64_t(x) - b, int64_t(y) - b, int64_t(x) + width + b,
                  int64_t(y) + height + b);
}

void TextLabel::AddToBounds(Rect& rect) const {
    Widen(rect, x, y, ClampToInt32(int64_t(x) + width), ClampToInt32(int64_t(y) + height));
}

void TextLabel::DrawUnderlay(ItemPainter&) const {}

void TextLabel::DrawItem(ItemPainter& painter) const {
    painter.DrawItem(*this);
}

void TextLabel::DrawExport(ItemPainter& painter, Rect& bounds, bool linesPass) const {
    painter.DrawExport(*this, bounds, linesPass);
}

bool TextLabel::UpdateHover(Point point) {
    const int64_t b = LabelEdgeBand;
    const int64_t left = x;
    const int64_t top = y;
    const int64_t right = int64_t(x) + width;
    const int64_t bottom = int64_t(y) + height;
    grip = LabelGrip::None;
    // Each band straddles its edge and runs past the corners. At (98, 101) on a label at (100,
    // 100), this test gives Top and the left test below turns it into TopLeft, so the sides must
    // come after top and bottom.
    if (Inside(point, left - b, top - b, right + b, top + b)) {
        grip = LabelGrip::Top;
    }
    if (Inside(point, left - b, bottom - b, right + b, bottom + b)) {
        grip = LabelGrip::Bottom;
    }
    if (Inside(point, left - b, top - b, left + b, bottom + b)) {
        grip = grip == LabelGrip::Top      ? LabelGrip::TopLeft
               : grip == LabelGrip::Bottom ? LabelGrip::BottomLeft
                                           : LabelGrip::Left;
    }
    if (Inside(point, right - b, top - b, right + b, bottom + b)) {
        grip = grip == LabelGrip::Top      ? LabelGrip::TopRight
               : grip == LabelGrip::Bottom ? LabelGrip::BottomRight
                                           : LabelGrip::Right;
    }
    if (grip == LabelGrip::None && Inside(point, left, top, right, bottom)) {
        grip = LabelGrip::Body;
    }
    // Only a change of hot is reported; going from Body to Top updates grip but returns false.
    if (grip != LabelGrip::None && !hot) {
        hot = true;
        return true;
    }
    if (grip == LabelGrip::None && hot) {
        hot = false;
        return true;
    }
    return false;
}

void TextLabel::ResizeBy(int32_t dx, int32_t dy) {
    if (grip == LabelGrip::None || grip == LabelGrip::Body) {
        return;
    }
    const bool left =
        grip == LabelGrip::Left || grip == LabelGrip::TopLeft || grip == LabelGrip::BottomLeft;
    const bool top =
        grip == LabelGrip::Top || grip == LabelGrip::TopLeft || grip == LabelGrip::TopRight;
    const bool right =
        grip == LabelGrip::Right || grip == LabelGrip::TopRight || grip == LabelGrip::BottomRight;
    const bool bottom = grip == LabelGrip::Bottom || grip == LabelGrip::BottomRight ||
                        grip == LabelGrip::BottomLeft;
    // Worked out in 64 bits; each direction is refused on its own when it would leave the
    // box smaller than the minimum (or beyond what 32 bits hold).
    int64_t newX = x;
    int64_t newWidth = width;
    int64_t newY = y;
    int64_t newHeight = height;
    // The left edge moves while the right one stays: x 100, width 150 and dx 20 give x 120 and
    // width 130, still ending at 250.
    if (left) {
        newX += dx;
        newWidth -= dx;
    }
    if (top) {
        newY += dy;
        newHeight -= dy;
    }
    if (right) {
        newWidth += dx;
    }
    if (bottom) {
        newHeight += dy;
    }
    auto fits = [](int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; };
    // Position and size are stored together or not at all, or a refused shrink would push the box
    // along. Width 15 with a left drag of 8 would give 7, so both keep their values.
    if (newWidth >= LabelMinSize && fits(newWidth) && fits(newX)) {
        x = int32_t(newX);
        width = int32_t(newWidth);
    }
    if (newHeight >= LabelMinSize && fits(newHeight) && fits(newY)) {
        y = int32_t(newY);
        height = int32_t(newHeight);
    }
}

}  // namespace vorlan
