/*
 * Records what a TextLabel draws and checks the calls by kind, coordinates, pen, brush and font,
 * so no real painting takes place. Each case builds a label, hands it to an ItemRenderer over a
 * RecordingDrawContext, then filters the recorded calls by operation. One test goes through the
 * hot and selected states on screen; the other compares printing with export.
 */
#include <gtest/gtest.h>

#include <vector>

#include "model/text_label.h"
#include "platform/recording_draw_context.h"
#include "render/item_renderer.h"

namespace vorlan {
namespace {

TEST(LabelRender, FrameOnlyWhileHotOrSelectedDotsOnlyWhileSelected) {
    struct Case {
        bool hot;
        bool selected;
        bool frame;
        bool dots;
    };
    const Case cases[] = {
        {false, false, false, false},
        {true, false, true, false},
        {false, true, true, true},
        {true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hot " << c.hot << " selected " << c.selected);
        TextLabel label;
        // All four numbers differ, so a swapped coordinate shows up. The box runs from (20, 30) to
        // (20 + 100, 30 + 80) = (120, 110).
        label.x = 20;
        label.y = 30;
        label.width = 100;
        label.height = 80;
        label.text = "one\r\ntwo\tthree";
        label.hot = c.hot;
        label.selected = c.selected;
        RecordingDrawContext dc;
        ItemRenderer renderer(dc, false);
        label.DrawItem(renderer);

        const auto frames = dc.Calls(DrawOp::Rectangle);
        // The count must be asserted, not just expected, because frames[0] is read next and would
        // be out of range on an empty list.
        ASSERT_EQ(frames.size(), c.frame ? 1u : 0u);
        if (c.frame) {
            EXPECT_EQ((std::vector<int32_t>{frames[0].a, frames[0].b, frames[0].c, frames[0].d}),
                      (std::vector<int32_t>{20, 30, 120, 110}));
            EXPECT_EQ(frames[0].pen, PenState::BlackPen);
            EXPECT_EQ(frames[0].brush, BrushState::WhiteBrush);
        }
        const auto dots = dc.Calls(DrawOp::Ellipse);
        // Each dot reaches 2 units either side of its corner: the corner (120, 110) gives 118,
        // 108, 122, 112.
        if (c.dots) {
            // Corners in the order top-left, top-right, bottom-left, bottom-right.
            const std::vector<std::vector<int32_t>> expected{
                {18, 28, 22, 32}, {118, 28, 122, 32}, {18, 108, 22, 112}, {118, 108, 122, 112}};
            ASSERT_EQ(dots.size(), expected.size());
            for (size_t i = 0; i < dots.size(); ++i) {
                EXPECT_EQ((std::vector<int32_t>{dots[i].a, dots[i].b, dots[i].c, dots[i].d}),
                          expected[i]);
                EXPECT_EQ(dots[i].brush, BrushState::BlackBrush);
            }
        } else {
            EXPECT_TRUE(dots.empty());
        }

        const auto texts = dc.Calls(DrawOp::DrawText);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, "one\r\ntwo\tthree");
        // The text box is the label's box drawn in by 10 on each side: 20 + 10, 30 + 10, 120 - 10,
        // 110 - 10.
        EXPECT_EQ((std::vector<int32_t>{texts[0].a, texts[0].b, texts[0].c, texts[0].d}),
                  (std::vector<int32_t>{30, 40, 110, 100}));
        EXPECT_EQ(texts[0].flags, TextFlag::WordBreak | TextFlag::ExpandTabs);
        EXPECT_EQ(texts[0].font, SharedFont::NormalFont);
    }
}

TEST(LabelRender, PrintingUsesPrintFontExportNeverDoes) {
    TextLabel label;
    label.selected = true;
    {
        RecordingDrawContext dc;
        ItemRenderer renderer(dc, true);
        label.DrawItem(renderer);
        EXPECT_EQ(dc.Calls(DrawOp::DrawText).at(0).font, SharedFont::PrintFont);
    }
    RecordingDrawContext dc;
    ItemRenderer renderer(dc, true);
    // An inverted rectangle: taking minima and maxima with an ordinary box yields exactly that
    // box, so the result can be compared with label.Box().
    Rect bounds{999999, 999999, -999999, -999999};
    // With the last argument true the label must stay silent; its drawing belongs to the call with
    // false.
    label.DrawExport(renderer, bounds, true);
    EXPECT_TRUE(dc.calls.empty());
    label.DrawExport(renderer, bounds, false);
    EXPECT_EQ(dc.Calls(DrawOp::DrawText).at(0).font, SharedFont::NormalFont);
    EXPECT_EQ(dc.Calls(DrawOp::Rectangle).size(), 1u);
    EXPECT_TRUE(dc.Calls(DrawOp::Ellipse).empty());
    EXPECT_EQ(bounds, label.Box());
}

}  // namespace
}  // namespace vorlan
