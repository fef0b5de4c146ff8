/*
 * Checks how a text label gets its default text, answers hit tests, selection and bounds, and
 * reacts to the mouse. Most tests put a loose label at a known corner and compare its edges with
 * worked numbers. The grip ties the later tests together: hovering stores it, and both resizing
 * and moving read it to decide which edges change. Only the moving test needs a document, because
 * it also looks at the modified flag.
 */
#include <gtest/gtest.h>

#include "model_test_support.h"

namespace vorlan {
namespace {

void Place(TextLabel& label, int32_t x, int32_t y) {
    label.x = x;
    label.y = y;
}

TEST(LabelBasics, DefaultTextSizeAndCounter) {
    // The counter is shared by the whole test program, so the expected names are relative to its
    // value here rather than fixed numbers.
    const int32_t before = Counters::LabelCounter;
    TextLabel first;
    TextLabel second;
    EXPECT_EQ(first.text, "Text Label " + std::to_string(before + 1));
    EXPECT_EQ(second.text, "Text Label " + std::to_string(before + 2));
    EXPECT_EQ(first.width, 150);
    EXPECT_EQ(first.height, 150);
    EXPECT_FALSE(first.hot);
    EXPECT_EQ(first.grip, LabelGrip::None);
    EXPECT_EQ(first.TypeCode(), 6);
    first.text = "abc";
    EXPECT_EQ(first.ClipboardSize(), 31);
}

// The hit area reaches 3 past the box and is half-open: for x = 100 and width 150 it runs from 97
// up to, but not including, 253. Selection is stricter and needs the box wholly inside the
// rectangle, with no edge touching.
TEST(LabelGeometry, HitSelectAndBounds) {
    TextLabel l;
    Place(l, 100, 200);
    EXPECT_TRUE(l.HitTest(Point{97, 200}));
    EXPECT_FALSE(l.HitTest(Point{96, 200}));
    EXPECT_TRUE(l.HitTest(Point{252, 352}));
    EXPECT_FALSE(l.HitTest(Point{253, 300}));

    l.SelectIfInside(Rect{100, 199, 251, 351});  // left side equals x
    l.SelectIfInside(Rect{99, 199, 250, 351});   // right side equals x + width
    EXPECT_FALSE(l.selected);
    l.SelectIfInside(Rect{99, 199, 251, 351});
    EXPECT_TRUE(l.selected);

    // Starts inside the label, so all four sides must grow, and only to the box itself, without
    // the hit margin.
    Rect bounds{120, 220, 130, 230};
    l.AddToBounds(bounds);
    EXPECT_EQ(bounds, (Rect{100, 200, 250, 350}));
}

TEST(LabelHover, GripsAndHotChanges) {
    TextLabel l;
    Place(l, 100, 200);
    struct Case {
        Point p;
        LabelGrip grip;
    };
    // Each edge has a band from 3 before it to 2 after it, so x = 102 is still Left and 103 is
    // Body. Where two bands meet, the corner wins.
    const Case cases[] = {
        {{100, 200}, LabelGrip::TopLeft},     {{175, 202}, LabelGrip::Top},
        {{120, 220}, LabelGrip::Body},        {{96, 200}, LabelGrip::None},
        {{97, 197}, LabelGrip::TopLeft},      {{252, 200}, LabelGrip::TopRight},
        {{250, 350}, LabelGrip::BottomRight}, {{100, 350}, LabelGrip::BottomLeft},
        {{102, 275}, LabelGrip::Left},        {{248, 275}, LabelGrip::Right},
        {{175, 348}, LabelGrip::Bottom},      {{175, 353}, LabelGrip::None},
        {{175, 196}, LabelGrip::None},        {{103, 275}, LabelGrip::Body},
    };
    for (const Case& c : cases) {
        l.UpdateHover(c.p);
        EXPECT_EQ(l.grip, c.grip) << c.p.x << "," << c.p.y;
    }

    // The result tells whether the hot state changed; a change of grip alone returns false.
    TextLabel h;
    Place(h, 0, 0);
    EXPECT_TRUE(h.UpdateHover(Point{20, 20}));  // becomes hot
    EXPECT_TRUE(h.hot);
    EXPECT_FALSE(h.UpdateHover(Point{0, 0}));  // still hot, other grip
    EXPECT_EQ(h.grip, LabelGrip::TopLeft);
    EXPECT_TRUE(h.UpdateHover(Point{-10, -10}));  // leaves
    EXPECT_FALSE(h.hot);
    EXPECT_FALSE(h.UpdateHover(Point{-20, -20}));
}

TEST(LabelResize, ByGripWithMinimumSize) {
    struct Case {
        LabelGrip grip;
        int32_t dx, dy;
        Rect box;  // x, y, x + width, y + height afterwards
    };
    // Starting box: (100, 200) 150 x 150.
    const Case cases[] = {
        {LabelGrip::Right, -145, 0, {100, 200, 250, 350}},  // would leave 5: refused
        {LabelGrip::Right, -140, 0, {100, 200, 110, 350}},  // exactly 10
        {LabelGrip::Left, 20, 0, {120, 200, 250, 350}},     // right edge stays
        {LabelGrip::Left, 141, 0, {100, 200, 250, 350}},
        {LabelGrip::TopLeft, -10, -10, {90, 190, 250, 350}},
        {LabelGrip::Top, 5, 7, {100, 207, 250, 350}},  // dx ignored
        {LabelGrip::Bottom, 9, -140, {100, 200, 250, 210}},
        {LabelGrip::BottomLeft, 145, 30, {100, 200, 250, 380}},  // width refused, height not
        {LabelGrip::TopRight, 20, 145, {100, 200, 270, 350}},    // height refused, width not
        {LabelGrip::BottomRight, 1, 1, {100, 200, 251, 351}},
    };
    for (const Case& c : cases) {
        TextLabel l;
        Place(l, 100, 200);
        l.grip = c.grip;
        l.ResizeBy(c.dx, c.dy);
        EXPECT_EQ(l.Box(), c.box) << int(c.grip) << " " << c.dx << "," << c.dy;
    }
}

TEST(LabelResize, MoveByMovesOrResizesByTheLastGrip) {
    VorlanDoc doc;
    TextLabel* l = test::AddLabel(doc, 100, 200);
    // Cleared so that the check further down sees only what MoveBy does.
    doc.SetModifiedFlag(false);
    l->MoveBy(5, 6);  // grip None: moves
    EXPECT_EQ(l->Box(), (Rect{105, 206, 255, 356}));
    l->grip = LabelGrip::Body;
    l->MoveBy(-5, -6);
    EXPECT_EQ(l->Box(), (Rect{100, 200, 250, 350}));
    l->grip = LabelGrip::BottomRight;
    l->MoveBy(10, 10);  // e.g. an arrow key with the mouse left on a corner
    EXPECT_EQ(l->Box(), (Rect{100, 200, 260, 360}));
    EXPECT_FALSE(doc.IsModified());  // the document's MoveSelected marks it
    l->grip = LabelGrip::Body;
    l->ResizeBy(50, 50);
    EXPECT_EQ(l->Box(), (Rect{100, 200, 260, 360}));
}

TEST(LabelResize, ExtremeValuesAreRefusedNotOverflowed) {
    TextLabel l;
    Place(l, INT32_MAX - 200, 0);
    l.grip = LabelGrip::Right;
    l.ResizeBy(INT32_MAX, 0);  // width would pass 32 bits
    EXPECT_EQ(l.width, 150);
    l.grip = LabelGrip::Left;
    l.ResizeBy(-INT32_MAX, 0);  // the same through the left edge
    EXPECT_EQ(l.Box(), (Rect{INT32_MAX - 200, 0, INT32_MAX - 50, 150}));
    // The grip is still Left: x drops to 0 and the width becomes 150 + INT32_MAX - 200, so the
    // right edge stays at INT32_MAX - 50.
    l.ResizeBy(-(INT32_MAX - 200), 0);  // as wide as 32 bits allow
    EXPECT_EQ(l.x, 0);
    EXPECT_EQ(l.width, INT32_MAX - 50);
    EXPECT_TRUE(l.HitTest(Point{INT32_MAX - 48, 0}));  // the band reaches past the edge
    EXPECT_FALSE(l.HitTest(Point{INT32_MAX - 47, 0}));
}

}  // namespace
}  // namespace vorlan
