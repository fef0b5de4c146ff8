/*
 * Paints small documents into an in-memory image through the real Qt context and probes single
 * pixels or small areas. The tests build a document, Paint lays it out and draws it at a given
 * origin, and the checks work in image coordinates. Positions that depend on layout are read back
 * from the model after painting. This covers what recorded calls can't show: which edge pixels are
 * filled, what hides what, and clipping.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <memory>

#include "model/layout.h"
#include "model/relationship.h"
#include "model/table.h"
#include "model/text_label.h"
#include "model/vorlan_doc.h"
#include "platform/draw_resources.h"
#include "platform/qt_draw_context.h"
#include "render/item_renderer.h"
#include "render/view_painting.h"

namespace vorlan {
namespace {

void EnsureApplication() {
    // Qt allows one application object per process, so an existing one is reused. The arguments
    // are static because QApplication keeps references to them for its whole life.
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "render_tests";
        static char* argv[] = {name, nullptr};
        static QApplication app(argc, argv);
    }
}

bool Black(const QImage& image, int x, int y) {
    // The mask drops the top byte, which is not part of the colour in this format.
    return (image.pixel(x, y) & 0xffffff) == 0;
}

bool White(const QImage& image, int x, int y) {
    return (image.pixel(x, y) & 0xffffff) == 0xffffff;
}

// The right and bottom edges are excluded, and anything short of pure white counts, so smoothed
// text edges are found too.
bool AnyDark(const QImage& image, int left, int top, int right, int bottom) {
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            if (!White(image, x, y)) {
                return true;
            }
        }
    }
    return false;
}

// Lays the document out as the editor does after a change, then paints it once.
QImage Paint(VorlanDoc& doc, const CanvasOverlay& overlay, Point origin, int w, int h) {
    // The application must exist before fonts and other drawing resources are created. The metrics
    // then take their row pitch from those resources, so layout and painting agree on row height.
    EnsureApplication();
    const DrawResources resources = CreateDrawResources();
    doc.SetTextMetrics(std::make_shared<FixedTextMetrics>(resources.rowPitch));
    // A new QImage has undefined contents and isn't filled here, so the white the tests look for
    // has to come from PaintCanvas.
    QImage image(w, h, QImage::Format_RGB32);
    QPainter painter(&image);
    QtDrawContext dc(painter, resources, &image);
    PaintCanvas(dc, doc, overlay, origin, w, h, false);
    return image;
}

DimensionTable* AddDimension(VorlanDoc& doc, int32_t x, int32_t y, int attributes) {
    auto table = std::make_unique<DimensionTable>();
    table->name = "Dim";
    table->x = x;
    table->y = y;
    for (int i = 0; i < attributes; ++i) {
        table->AddAttributeNamed("attr" + std::to_string(i));
    }
    // The document takes ownership; the returned pointer stays usable for reading the height and
    // position after layout.
    return doc.Add(std::move(table));
}

TEST(RenderPixels, TableBodyFrameStandsAtTheStoredHeightUnderTheScroll) {
    VorlanDoc doc;
    DimensionTable* t = AddDimension(doc, 250, 150, 3);
    const QImage img = Paint(doc, CanvasOverlay{}, Point{-200, -100}, 300, 200);
    ASSERT_EQ(t->headerHeight, 18);
    // Header, three rows and 6 more make 60, so the body ends at client y 50 + 60 = 110. The
    // probes below rest on these values, hence the assertions.
    ASSERT_EQ(t->height, 18 + 3 * 12 + 6);
    // Canvas (250, 150) shows at client (50, 50).
    const int left = 50;
    const int top = 50;
    const int bottom = top + t->height;
    EXPECT_TRUE(Black(img, left, top + 30));
    // The frame's right and bottom edges are exclusive: its last black column is left + TableWidth
    // - 1 and its last black row bottom - 1, with white just beyond.
    EXPECT_TRUE(Black(img, left + TableWidth - 1, top + 30));
    EXPECT_TRUE(White(img, left + TableWidth, top + 30));
    EXPECT_TRUE(White(img, left - 1, top + 30));
    EXPECT_TRUE(Black(img, left + 5, top + t->headerHeight));  // body top
    EXPECT_TRUE(Black(img, left + 5, bottom - 1));             // body bottom
    EXPECT_TRUE(White(img, left + 5, bottom));
    EXPECT_TRUE(White(img, left - 1, top + 1));  // the header strip has no outline
    EXPECT_TRUE(AnyDark(img, left + 3, top + 21, left + 107, top + 33));  // first row's text
}

TEST(RenderPixels, CrowsFootOpensTowardTheManyTable) {
    VorlanDoc doc;
    DimensionTable* from = AddDimension(doc, 20, 20, 2);
    DimensionTable* to = AddDimension(doc, 250, 20, 2);
    // Laid out before they are joined, as tables in the editor always are.
    EnsureApplication();
    doc.SetTextMetrics(std::make_shared<FixedTextMetrics>(CreateDrawResources().rowPitch));
    Relationship* rel = CreateRelationship(doc, *from, *to, RelationshipKind::OneToMany);
    const QImage img = Paint(doc, CanvasOverlay{}, Point{}, 400, 120);
    ASSERT_EQ(rel->toSide, BorderSide::Left);
    const int px = rel->toPoint.x;
    const int py = rel->toPoint.y;
    // EndStub is the gap between an end point and its table, so px is 250 - 15 = 235 and px + 15
    // is the table's border column.
    ASSERT_EQ(px, 250 - EndStub);
    // The stub reaches the border; the prongs spread to 6 above and below near the table.
    EXPECT_TRUE(Black(img, px, py));
    EXPECT_TRUE(Black(img, px + 15, py));
    EXPECT_TRUE(AnyDark(img, px + 13, py - 6, px + 16, py - 4));
    EXPECT_TRUE(AnyDark(img, px + 13, py + 5, px + 16, py + 7));
    // The foot's apex is 9 past the end point, so the first 8 columns must be empty above the
    // line.
    EXPECT_FALSE(AnyDark(img, px, py - 6, px + 8, py - 1));
    // The From end is a plain stub: nothing above or below it.
    const int fx = rel->fromPoint.x;
    const int fy = rel->fromPoint.y;
    EXPECT_TRUE(Black(img, fx - 15, fy));
    // The rows directly next to the line are left out of both scans; a foot at this end would
    // darken the areas beyond them.
    EXPECT_FALSE(AnyDark(img, fx - 15, fy - 6, fx, fy - 1));
    EXPECT_FALSE(AnyDark(img, fx - 15, fy + 2, fx, fy + 7));
}

TEST(RenderPixels, RubberLineRunsUnderTablesSelectionBoxOver) {
    VorlanDoc doc;
    DimensionTable* t = AddDimension(doc, 100, 40, 4);
    CanvasOverlay overlay;
    overlay.connecting = true;
    overlay.connectStart = Point{10, 60};
    overlay.connectEnd = Point{390, 60};
    overlay.rubberBanding = true;
    overlay.rubberBandAnchor = Point{150, 10};
    overlay.rubberBandCorner = Point{180, 150};
    const QImage img = Paint(doc, overlay, Point{}, 400, 200);
    // The red line at y 60 is probed left and right of the table, which starts at x 100. That
    // height is inside the body, since the header ends at 40 + 18 = 58.
    EXPECT_EQ(img.pixel(50, 60) & 0xffffff, 0xff0000u);
    EXPECT_EQ(img.pixel(300, 60) & 0xffffff, 0xff0000u);
    for (int x = t->x + 1; x < t->x + TableWidth - 1; ++x) {
        ASSERT_NE(img.pixel(x, 60) & 0xffffff, 0xff0000u) << x;
    }
    // The dotted box's left side crosses the table's body: dark pixels show on it there.
    EXPECT_TRUE(AnyDark(img, 150, t->y + t->headerHeight + 8, 151, t->y + t->height - 8));
}

TEST(RenderPixels, LabelTextIsWrappedAndClippedToItsInnerBox) {
    VorlanDoc doc;
    auto label = std::make_unique<TextLabel>();
    label->x = 40;
    label->y = 30;
    label->width = 80;
    label->height = 50;
    label->text = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu";
    TextLabel* l = doc.Add(std::move(label));
    QImage img = Paint(doc, CanvasOverlay{}, Point{}, 200, 120);
    // Not hot, not selected: no frame; text only inside (x + 10 .. x + width - 10).
    EXPECT_TRUE(AnyDark(img, 50, 40, 110, 70));
    // These four areas together surround the inner box, x 50 to 110 and y 40 to 70, so text
    // escaping on any side is caught.
    EXPECT_FALSE(AnyDark(img, 0, 0, 200, 40));
    EXPECT_FALSE(AnyDark(img, 0, 70, 200, 120));
    EXPECT_FALSE(AnyDark(img, 0, 0, 50, 120));
    EXPECT_FALSE(AnyDark(img, 110, 0, 200, 120));
    // More than one line was wrapped into the box.
    EXPECT_TRUE(AnyDark(img, 50, 55, 110, 70));

    // Being hot adds the frame around the full box, 40 to 120 by 30 to 80. With exclusive edges
    // its right column is 119 and its bottom row 79.
    l->hot = true;
    img = Paint(doc, CanvasOverlay{}, Point{}, 200, 120);
    EXPECT_TRUE(Black(img, 40, 50));
    EXPECT_TRUE(Black(img, 119, 50));
    EXPECT_TRUE(Black(img, 60, 79));
}

}  // namespace
}  // namespace vorlan
