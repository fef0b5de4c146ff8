/*
 * Declares a diagram label: text in a resizable box, with the hover state that decides what a drag
 * does to it. The box is held as a corner and a size, so its right and bottom edges are worked out
 * when needed.
 */
#pragma once

#include <string>

#include "model/diagram_item.h"

namespace vorlan {

enum class LabelGrip : int32_t {
    None = 0,
    Body = 1,
    Top = 2,
    Right = 3,
    Bottom = 4,
    Left = 5,
    TopLeft = 6,
    TopRight = 7,
    BottomRight = 8,
    BottomLeft = 9,
};

inline constexpr int32_t DefaultLabelWidth = 150;
// Reaches this far to both sides of an edge, so a band is 6 units across.
inline constexpr int32_t LabelEdgeBand = 3;
// At this size opposite bands take 3 units each inside the box, leaving 4 for the body.
inline constexpr int32_t LabelMinSize = 10;
inline constexpr int32_t LabelTextMargin = 10;

// A free text note in a box of its own size.
class TextLabel : public DiagramItem {
  public:
    TextLabel();
    explicit TextLabel(FromRecord);
    ~TextLabel() override;

    void Serialize(Archive& archive) override;
    void SelectIfInside(const Rect& rect) override;
    void MoveBy(int32_t dx, int32_t dy) override;
    bool HitTest(Point point) const override;
    void AddToBounds(Rect& rect) const override;
    void DrawUnderlay(ItemPainter& painter) const override;
    void DrawItem(ItemPainter& painter) const override;
    void DrawExport(ItemPainter& painter, Rect& bounds, bool linesPass) const override;
    int32_t ClipboardSize() const override;
    void WriteClipboard(ClipBlock& block) const override;
    void ReadClipboard(ClipBlock& block) override;
    int32_t TypeCode() const override { return kLabelCode; }

    // Sets grip and hot for a canvas point; true when hot changed.
    bool UpdateHover(Point point);
    void ResizeBy(int32_t dx, int32_t dy);

    // The far edges stop at the 32-bit limit, so the Rect can be narrower than width.
    Rect Box() const {
        return Rect{x, y, ClampToInt32(int64_t(x) + width), ClampToInt32(int64_t(y) + height)};
    }

    int32_t width = DefaultLabelWidth;
    int32_t height = DefaultLabelWidth;
    bool hot = false;
    LabelGrip grip = LabelGrip::None;
    std::string text;
};

}  // namespace vorlan
