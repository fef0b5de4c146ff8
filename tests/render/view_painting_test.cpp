/*
 * Checks the order and the extent of what the view draws, using a small diagram and a context that
 * records its calls. The diagram is passed to DrawAll, PaintCanvas, ComputeExtents or
 * DrawSelection, and the tests then compare positions in the call list, since what is drawn later
 * covers what came before. Lines go first, then tables and labels from the back of the list to the
 * front, and overlays or frames around them. Coordinates are worked out from the fixed positions
 * that Diagram gives its items.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "model/layout.h"
#include "model/relationship.h"
#include "model/table.h"
#include "model/text_label.h"
#include "model/vorlan_doc.h"
#include "platform/recording_draw_context.h"
#include "render/view_painting.h"

namespace vorlan {
namespace {

// Two dimension tables joined by a relationship, and a label; list order: relationship first
// (relationships join at the front), then A, B, label.
struct Diagram {
    // Owns the items; the four pointers below refer into it and are valid as long as it holds
    // them.
    VorlanDoc doc;
    DimensionTable* a = nullptr;
    DimensionTable* b = nullptr;
    TextLabel* label = nullptr;
    Relationship* rel = nullptr;

    // The tables go in first because the relationship is created from references to both.
    Diagram() {
        auto ta = std::make_unique<DimensionTable>();
        ta->name = "A";
        ta->x = 300;
        ta->y = 200;
        a = doc.Add(std::move(ta));
        auto tb = std::make_unique<DimensionTable>();
        tb->name = "B";
        tb->x = 600;
        tb->y = 250;
        b = doc.Add(std::move(tb));
        auto l = std::make_unique<TextLabel>();
        l->text = "L";
        l->x = 350;
        l->y = 400;
        label = doc.Add(std::move(l));
        rel = CreateRelationship(doc, *a, *b, RelationshipKind::OneToMany);
    }
};

// No table in this diagram has an attribute, so each table or label leaves one text and the result
// reads as the drawing order.
std::vector<std::string> TextOrder(const RecordingDrawContext& dc) {
    std::vector<std::string> texts;
    for (const DrawCall& call : dc.Calls(DrawOp::DrawText)) {
        texts.push_back(call.text);
    }
    return texts;
}

// Returns calls.size() when the operation was not recorded, which places a missing call after all
// the others.
size_t FirstIndex(const RecordingDrawContext& dc, DrawOp op) {
    for (size_t i = 0; i < dc.calls.size(); ++i) {
        if (dc.calls[i].op == op) {
            return i;
        }
    }
    return dc.calls.size();
}

// Also returns calls.size() when nothing matches. A check that LastIndex is less than FirstIndex
// therefore fails if no line was drawn at all, instead of passing by accident.
size_t LastIndex(const RecordingDrawContext& dc, DrawOp op) {
    size_t last = dc.calls.size();
    for (size_t i = 0; i < dc.calls.size(); ++i) {
        if (dc.calls[i].op == op) {
            last = i;
        }
    }
    return last;
}

TEST(ViewPainting, DrawAllDrawsLinesFirstThenItemsFromBackToFront) {
    Diagram d;
    ASSERT_EQ(d.doc.ItemAt(0), d.rel);
    RecordingDrawContext dc;
    DrawAll(dc, d.doc, false);
    // Every relationship line comes before the first table or label drawing.
    EXPECT_LT(LastIndex(dc, DrawOp::LineTo), FirstIndex(dc, DrawOp::FillRect));
    // The list runs A, B, label and is drawn from its end, so A comes last and lies on top.
    EXPECT_EQ(TextOrder(dc), (std::vector<std::string>{"L", "B", "A"}));
}

TEST(ViewPainting, PaintCanvasSetsUpThenRubberLineItemsAndSelectionBox) {
    Diagram d;
    RecordingDrawContext dc;
    dc.background = Rgb{10, 20, 30};
    CanvasOverlay overlay;
    overlay.connecting = true;
    overlay.connectStart = Point{310, 210};
    overlay.connectEnd = Point{700, 260};
    overlay.rubberBanding = true;
    overlay.rubberBandAnchor = Point{500, 100};
    // The corner lies left of and below the anchor, so the box has to be put in order before it is
    // drawn: x 500 and 250 become 250 to 500.
    overlay.rubberBandCorner = Point{250, 450};
    PaintCanvas(dc, d.doc, overlay, Point{-200, -100}, 640, 480, false);

    ASSERT_GE(dc.calls.size(), 6u);
    EXPECT_EQ(dc.calls[0].op, DrawOp::SetTextMapping);
    EXPECT_EQ(dc.calls[1].op, DrawOp::FillRect);
    // The background is filled before the origin moves, so its rectangle is the plain 0, 0 to 640,
    // 480 whatever the scroll position.
    EXPECT_EQ((std::vector<int32_t>{dc.calls[1].a, dc.calls[1].b, dc.calls[1].c, dc.calls[1].d}),
              (std::vector<int32_t>{0, 0, 640, 480}));
    EXPECT_EQ(dc.calls[1].color, (Rgb{10, 20, 30}));
    EXPECT_EQ(dc.calls[2].op, DrawOp::SetWindowOrigin);
    // The origin is the scroll position with its sign turned: (-200, -100) gives (200, 100).
    EXPECT_EQ(dc.calls[2].a, 200);
    EXPECT_EQ(dc.calls[2].b, 100);
    // The red line is drawn before any item.
    EXPECT_EQ(dc.calls[4].op, DrawOp::MoveTo);
    EXPECT_EQ(dc.calls[5].op, DrawOp::LineTo);
    EXPECT_EQ(dc.calls[5].pen, PenState::RedPen);
    EXPECT_EQ(dc.calls[5].a, 700);
    // The selection box is the very last call, over the items.
    const DrawCall& box = dc.calls.back();
    EXPECT_EQ(box.op, DrawOp::Rectangle);
    EXPECT_EQ((std::vector<int32_t>{box.a, box.b, box.c, box.d}),
              (std::vector<int32_t>{250, 100, 500, 450}));
    EXPECT_EQ(box.pen, PenState::DottedPen);
    EXPECT_EQ(box.brush, BrushState::HollowBrush);

    // With a default overlay neither the connecting line nor the selection box may appear, which
    // their pens reveal.
    RecordingDrawContext plain;
    PaintCanvas(plain, d.doc, CanvasOverlay{}, Point{}, 640, 480, false);
    for (const DrawCall& call : plain.calls) {
        EXPECT_NE(call.pen, PenState::RedPen);
        EXPECT_NE(call.pen, PenState::DottedPen);
    }
}

TEST(ViewPainting, ComputeExtentsAddsAMarginOfFive) {
    VorlanDoc empty;
    // With no items the inverted starting values remain, moved by the margin: 9999999 - 5 =
    // 9999994. Left is then greater than right, so callers cannot take the result for a real area.
    EXPECT_EQ(ComputeExtents(empty), (Rect{9999994, 9999994, -9999994, -9999994}));

    Diagram d;
    d.doc.SetTextMetrics(std::make_shared<FixedTextMetrics>(12));  // the stored heights
    // The route is set by hand so that its lower end, y 560, lies below the label's bottom at 400
    // + 150 = 550 and alone decides the bottom edge.
    d.rel->fromPoint = Point{425, 210};
    d.rel->toPoint = Point{585, 560};
    d.rel->midX = 500;
    const Rect extents = ComputeExtents(d.doc);
    // A is leftmost and topmost: 300 - 5 and 200 - 5. On the right B decides, 600 + 110 = 710
    // before the margin.
    EXPECT_EQ(extents.left, 295);
    EXPECT_EQ(extents.top, 195);
    EXPECT_EQ(extents.right, 710 + 5);
    EXPECT_EQ(extents.bottom, 560 + 5);  // the relationship's lower end
}

TEST(ViewPainting, DrawSelectionExportsSelectedItemsInAWhiteFrame) {
    Diagram d;
    d.a->selected = true;
    d.b->selected = true;
    d.rel->selected = true;
    d.label->selected = true;
    RecordingDrawContext dc;
    const Rect frame = DrawSelection(dc, d.doc);

    EXPECT_EQ(dc.calls.front().op, DrawOp::SetTextMapping);
    EXPECT_TRUE(dc.Calls(DrawOp::Ellipse).empty());
    EXPECT_LT(LastIndex(dc, DrawOp::LineTo), FirstIndex(dc, DrawOp::FillRect));
    EXPECT_EQ(TextOrder(dc), (std::vector<std::string>{"L", "B", "A"}));
    // A at (300, 200), B ends at x 710, the label at (350, 400) is 150 high.
    EXPECT_EQ(frame, (Rect{295, 195, 715, 555}));
    // The frame comes last and has a hollow brush, so it leaves the items inside it visible. The
    // same rectangle is returned to the caller.
    const DrawCall& last = dc.calls.back();
    EXPECT_EQ(last.op, DrawOp::Rectangle);
    EXPECT_EQ((Rect{last.a, last.b, last.c, last.d}), frame);
    EXPECT_EQ(last.pen, PenState::WhitePen);
    EXPECT_EQ(last.brush, BrushState::HollowBrush);
}

TEST(ViewPainting, DrawSelectionWithoutAnythingDrawnIsEmpty) {
    Diagram d;
    RecordingDrawContext none;
    // Unlike ComputeExtents, this gives an empty Rect{} when nothing was drawn, and no frame is
    // recorded.
    EXPECT_EQ(DrawSelection(none, d.doc), Rect{});
    EXPECT_TRUE(none.Calls(DrawOp::Rectangle).empty());

    // A relationship alone, its tables unselected, adds nothing to the picture either.
    d.rel->selected = true;
    RecordingDrawContext lonely;
    EXPECT_EQ(DrawSelection(lonely, d.doc), Rect{});
    EXPECT_TRUE(lonely.Calls(DrawOp::Rectangle).empty());
}

}  // namespace
}  // namespace vorlan
