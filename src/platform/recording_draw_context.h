/*
 * Turns drawing, selection and mapping calls into DrawCall entries in one public list and paints
 * nothing. Selections also update a current pen, brush and font, and Record stamps these on each
 * new entry, so a shape or text can be checked against what was selected without replaying the
 * list. Coordinates are kept as passed: mapping calls transform nothing, and empty or reversed
 * rectangles are recorded too. Queries are answered from public fields, to be set before the
 * drawing code runs.
 */
#pragma once

// A drawing context that records every call, for tests of the renderers.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/draw_context.h"

namespace vorlan {

// BackgroundColor and RectVisible have no value here: they are const queries and leave no entry.
enum class DrawOp : int32_t {
    SelectStock,
    SelectPen,
    SelectFont,
    FontCellHeight,
    FillRect,
    Rectangle,
    Ellipse,
    MoveTo,
    LineTo,
    DrawText,
    SetTextMapping,
    SetAnisotropicMapping,
    SetWindowOrigin,
    SetWindowExtent,
    SetViewportOrigin,
    SetViewportExtent,
};

// What was selected when a call was made.
enum class PenState : int32_t { BlackPen, WhitePen, RedPen, DottedPen, ThickPen };
// Kept apart from the pen because StockObject mixes both kinds: selecting a stock brush must leave
// the pen as it was.
enum class BrushState : int32_t { WhiteBrush, BlackBrush, HollowBrush };

// Record initializes this by position, so a field added or moved here needs the same change there.
struct DrawCall {
    DrawOp op;
    // Coordinates or extents in argument order; unused ones stay 0.
    int32_t a = 0;
    int32_t b = 0;
    int32_t c = 0;
    int32_t d = 0;
    std::string text;
    uint32_t flags = 0;
    Rgb color;
    // For the Select* ops: the enum value selected.
    int32_t object = 0;
    PenState pen;
    BrushState brush;
    SharedFont font;
};

class RecordingDrawContext : public DrawContext {
  public:
    // The state changes before the call is recorded, so the entry already carries the new
    // selection. Selecting WhitePen on a fresh context records pen WhitePen with brush WhiteBrush.
    void SelectStock(StockObject object) override {
        switch (object) {
            case StockObject::BlackPen:
                pen_ = PenState::BlackPen;
                break;
            case StockObject::WhitePen:
                pen_ = PenState::WhitePen;
                break;
            case StockObject::WhiteBrush:
                brush_ = BrushState::WhiteBrush;
                break;
            case StockObject::BlackBrush:
                brush_ = BrushState::BlackBrush;
                break;
            case StockObject::HollowBrush:
                brush_ = BrushState::HollowBrush;
                break;
        }
        // The number means something only together with op: here it is a StockObject, in SelectPen
        // a SharedPen.
        Record(DrawOp::SelectStock).object = static_cast<int32_t>(object);
    }
    void SelectPen(SharedPen pen) override {
        switch (pen) {
            case SharedPen::RedPen:
                pen_ = PenState::RedPen;
                break;
            case SharedPen::DottedPen:
                pen_ = PenState::DottedPen;
                break;
            case SharedPen::ThickPen:
                pen_ = PenState::ThickPen;
                break;
        }
        Record(DrawOp::SelectPen).object = static_cast<int32_t>(pen);
    }
    void SelectFont(SharedFont font) override {
        font_ = font;
        Record(DrawOp::SelectFont).object = static_cast<int32_t>(font);
    }
    int32_t FontCellHeight() override {
        Record(DrawOp::FontCellHeight);
        // The font's value is the index, unchecked, so SharedFont must stay within the four
        // entries. An entry of 20 is returned as it is; 0 or a negative one gives cellHeight.
        const int32_t own = fontCellHeights[static_cast<size_t>(font_)];
        return own > 0 ? own : cellHeight;
    }
    void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, Rgb color) override {
        Record(DrawOp::FillRect, left, top, right, bottom).color = color;
    }
    void Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) override {
        Record(DrawOp::Rectangle, left, top, right, bottom);
    }
    void Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) override {
        Record(DrawOp::Ellipse, left, top, right, bottom);
    }
    void MoveTo(int32_t x, int32_t y) override { Record(DrawOp::MoveTo, x, y); }
    void LineTo(int32_t x, int32_t y) override { Record(DrawOp::LineTo, x, y); }
    void DrawText(std::string_view text, int32_t left, int32_t top, int32_t right, int32_t bottom,
                  uint32_t flags) override {
        DrawCall& call = Record(DrawOp::DrawText, left, top, right, bottom);
        // Copied, since the view's characters need not outlive the call.
        call.text = std::string(text);
        call.flags = flags;
    }
    void SetTextMapping() override { Record(DrawOp::SetTextMapping); }
    void SetAnisotropicMapping() override { Record(DrawOp::SetAnisotropicMapping); }
    void SetWindowOrigin(int32_t x, int32_t y) override { Record(DrawOp::SetWindowOrigin, x, y); }
    void SetWindowExtent(int32_t cx, int32_t cy) override {
        Record(DrawOp::SetWindowExtent, cx, cy);
    }
    void SetViewportOrigin(int32_t x, int32_t y) override {
        Record(DrawOp::SetViewportOrigin, x, y);
    }
    void SetViewportExtent(int32_t cx, int32_t cy) override {
        Record(DrawOp::SetViewportExtent, cx, cy);
    }
    Rgb BackgroundColor() const override { return background; }
    bool RectVisible(int32_t left, int32_t top, int32_t right, int32_t bottom) const override {
        if (!clipToVisible) {
            return true;
        }
        // Edges are exclusive: with a visible range of 0 to 100, a rectangle starting at 100 is
        // out and one starting at 99 is in.
        return left < visibleRight && visibleLeft < right && top < visibleBottom &&
               visibleTop < bottom;
    }

    // The recorded calls of one kind, in order.
    std::vector<DrawCall> Calls(DrawOp op) const {
        std::vector<DrawCall> found;
        for (const DrawCall& call : calls) {
            if (call.op == op) {
                // A copy, so the result stays valid while more calls are recorded.
                found.push_back(call);
            }
        }
        return found;
    }

    // Clearing this between steps keeps the selected pen, brush and font.
    std::vector<DrawCall> calls;
    int32_t cellHeight = 12;
    // Per font, by SharedFont value; 0 falls back to cellHeight.
    std::array<int32_t, 4> fontCellHeights{0, 0, 0, 0};
    Rgb background = kWhite;
    // When set, RectVisible answers for this logical area only.
    bool clipToVisible = false;
    int32_t visibleLeft = 0;
    int32_t visibleTop = 0;
    int32_t visibleRight = 0;
    int32_t visibleBottom = 0;

  private:
    DrawCall& Record(DrawOp op, int32_t a = 0, int32_t b = 0, int32_t c = 0, int32_t d = 0) {
        DrawCall call{op, a, b, c, d, {}, 0, {}, 0, pen_, brush_, font_};
        calls.push_back(std::move(call));
        // The reference lets callers fill in the remaining fields; the next Record may reallocate
        // the vector and leave it dangling.
        return calls.back();
    }

    // A fresh device context starts with the black pen, the white brush and the system font;
    // NormalFont stands in for the latter.
    PenState pen_ = PenState::BlackPen;
    BrushState brush_ = BrushState::WhiteBrush;
    SharedFont font_ = SharedFont::NormalFont;
};

}  // namespace vorlan
