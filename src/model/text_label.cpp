#include "model/text_label.h"

namespace vorlan {

TextLabel::TextLabel() {
    ++Counters::LabelCounter;
    text = "Text Label " + std::to_string(Counters::LabelCounter);
}

TextLabel::~TextLabel() = default;

void TextLabel::SelectIfInside(const Rect& rect) {
    if (rect.left < x && x + width < rect.right && rect.top < y && y + height < rect.bottom) {
        selected = true;
    }
}

void TextLabel::MoveBy(int32_t dx, int32_t dy) {
    if (grip == LabelGrip::None || grip == LabelGrip::Body) {
        x += dx;
        y += dy;
    } else {
        ResizeBy(dx, dy);
    }
}

bool TextLabel::HitTest(Point point) const {
    return Rect{x - LabelEdgeBand, y - LabelEdgeBand, x + width + LabelEdgeBand,
                y + height + LabelEdgeBand}
        .Contains(point);
}

void TextLabel::AddToBounds(Rect& rect) const {
    Widen(rect, x, y, x + width, y + height);
}

void TextLabel::DrawUnderlay(ItemPainter&) {}

void TextLabel::DrawItem(ItemPainter& painter) {
    painter.DrawItem(*this);
}

void TextLabel::DrawExport(ItemPainter& painter, Rect& bounds, bool linesPass) {
    painter.DrawExport(*this, bounds, linesPass);
}

bool TextLabel::UpdateHover(Point point) {
    const int32_t b = LabelEdgeBand;
    grip = LabelGrip::None;
    if (Rect{x - b, y - b, x + width + b, y + b}.Contains(point)) {
        grip = LabelGrip::Top;
    }
    if (Rect{x - b, y + height - b, x + width + b, y + height + b}.Contains(point)) {
        grip = LabelGrip::Bottom;
    }
    if (Rect{x - b, y - b, x + b, y + height + b}.Contains(point)) {
        grip = grip == LabelGrip::Top      ? LabelGrip::TopLeft
               : grip == LabelGrip::Bottom ? LabelGrip::BottomLeft
                                           : LabelGrip::Left;
    }
    if (Rect{x + width - b, y - b, x + width + b, y + height + b}.Contains(point)) {
        grip = grip == LabelGrip::Top      ? LabelGrip::TopRight
               : grip == LabelGrip::Bottom ? LabelGrip::BottomRight
                                           : LabelGrip::Right;
    }
    if (grip == LabelGrip::None && Box().Contains(point)) {
        grip = LabelGrip::Body;
    }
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
    const int32_t oldX = x, oldY = y, oldWidth = width, oldHeight = height;
    const bool left =
        grip == LabelGrip::Left || grip == LabelGrip::TopLeft || grip == LabelGrip::BottomLeft;
    const bool top =
        grip == LabelGrip::Top || grip == LabelGrip::TopLeft || grip == LabelGrip::TopRight;
    const bool right =
        grip == LabelGrip::Right || grip == LabelGrip::TopRight || grip == LabelGrip::BottomRight;
    const bool bottom = grip == LabelGrip::Bottom || grip == LabelGrip::BottomRight ||
                        grip == LabelGrip::BottomLeft;
    if (left) {
        x += dx;
        width -= dx;
    }
    if (top) {
        y += dy;
        height -= dy;
    }
    if (right) {
        width += dx;
    }
    if (bottom) {
        height += dy;
    }
    if (width < LabelMinSize) {
        width = oldWidth;
        x = oldX;
    }
    if (height < LabelMinSize) {
        height = oldHeight;
        y = oldY;
    }
}

}  // namespace vorlan
