/*
 * Checks the line work of relationships by turning recorded move and line calls into one string
 * and comparing whole figures. The tests start with a single end symbol, then use a two-table
 * document to cover the underlay, layout, selection dots and export. Ends are fitted to the tables
 * during layout, not while drawing, so a test can place an end by hand and expect it to be drawn
 * just there.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/layout.h"
#include "model/relationship.h"
#include "model/table.h"
#include "model/vorlan_doc.h"
#include "platform/recording_draw_context.h"
#include "render/item_renderer.h"

namespace vorlan {
namespace {

// Move and line calls as text, e.g. "M10,20 L26,20", to compare whole figures at once.
std::string Path(const RecordingDrawContext& dc) {
    // Calls other than moves and lines are skipped, so dots and text never show up in the string
    // and need checks of their own. The order of the calls is kept, which makes drawing order part
    // of every comparison.
    std::string out;
    for (const DrawCall& call : dc.calls) {
        if (call.op != DrawOp::MoveTo && call.op != DrawOp::LineTo) {
            continue;
        }
        if (!out.empty()) {
            out += ' ';
        }
        out += call.op == DrawOp::MoveTo ? 'M' : 'L';
        out += std::to_string(call.a) + "," + std::to_string(call.b);
    }
    return out;
}

TEST(RelationshipRender, DrawEndPerSide) {
    struct Case {
        int32_t side;
        bool crowFoot;
        const char* path;
    };
    // The stub runs 16 units from the end point toward the table, and the foot's apex lies 7 short
    // of the stub's tip. For Left that is 100 + 16 = 116 and 116 - 7 = 109. The prongs spread 6 to
    // each side on Left and Right but 7 on Bottom. Top and values that name no side leave just the
    // initial move.
    const Case cases[] = {
        {BorderSide::Left, false, "M100,50 L116,50"},
        {BorderSide::Left, true, "M100,50 L116,50 M109,50 L116,44 M109,50 L116,56"},
        {BorderSide::Right, false, "M100,50 L84,50"},
        {BorderSide::Right, true, "M100,50 L84,50 M91,50 L84,44 M91,50 L84,56"},
        {BorderSide::Bottom, false, "M100,50 L100,34"},
        {BorderSide::Bottom, true, "M100,50 L100,34 M100,41 L93,34 M100,41 L107,34"},
        {BorderSide::Top, false, "M100,50"},
        {BorderSide::Top, true, "M100,50"},
        {7, true, "M100,50"},
        {-1, false, "M100,50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.side << " crow " << c.crowFoot);
        RecordingDrawContext dc;
        DrawEnd(dc, c.side, Point{100, 50}, c.crowFoot);
        EXPECT_EQ(Path(dc), c.path);
    }
}

// Two tables joined by one relationship. The document owns all three, and the raw pointers are
// borrowed from it, so they are valid only as long as this object lives.
struct Linked {
    VorlanDoc doc;
    DimensionTable* from = nullptr;
    DimensionTable* to = nullptr;
    Relationship* rel = nullptr;

    explicit Linked(RelationshipKind kind) {
        auto a = std::make_unique<DimensionTable>();
        a->x = 0;
        a->y = 0;
        a->height = 60;
        from = doc.Add(std::move(a));
        auto b = std::make_unique<DimensionTable>();
        b->x = 300;
        b->y = 100;
        b->height = 60;
        to = doc.Add(std::move(b));
        // The ends are overwritten after this call, so the expected paths don't depend on how it
        // places them. No text metrics are set here, which leaves the hand-made ends alone until a
        // test asks for a layout.
        rel = CreateRelationship(doc, *from, *to, kind);
        // Fixed geometry for the expectations: right border of From, left border of To.
        rel->fromSide = BorderSide::Right;
        rel->fromPoint = Point{125, 30};
        rel->toSide = BorderSide::Left;
        rel->toPoint = Point{285, 130};
        // The vertical part of the connector stands at this x, giving the corners (200, 30) and
        // (200, 130).
        rel->midX = 200;
    }
};

TEST(RelationshipRender, UnderlayDrawsEndSymbolsByKindThenTheConnector) {
    const std::string connector = "M125,30 L200,30 L200,130 L285,130";
    const std::string plainFrom = "M125,30 L109,30";
    const std::string crowFrom = "M125,30 L109,30 M116,30 L109,24 M116,30 L109,36";
    const std::string crowTo = "M285,130 L301,130 M294,130 L301,124 M294,130 L301,136";
    struct Case {
        int32_t kind;
        std::string path;
        bool endSymbols = true;
    };
    // Kind 0 has a plain From end and a crow's foot at To; kind 1 has a foot at both. Values
    // outside these two still draw the connector, but no symbols. The From symbol comes first,
    // then To, then the connector.
    const Case cases[] = {
        {0, plainFrom + " " + crowTo + " " + connector},
        {1, crowFrom + " " + crowTo + " " + connector},
        {2, connector},
        {-7, connector},
        // At scales where a stub would be under a pixel, the connector alone.
        {0, connector, false},
        {1, connector, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.endSymbols);
        Linked linked(RelationshipKind::OneToMany);
        // The stored kind is a plain integer, so it can take values such as -7 that the
        // enumeration passed to the constructor doesn't offer.
        linked.rel->kind = c.kind;
        RecordingDrawContext dc;
        ItemRenderer renderer(dc, false);
        renderer.SetEndSymbols(c.endSymbols);
        linked.rel->DrawUnderlay(renderer);
        EXPECT_EQ(Path(dc), c.path);
        for (const DrawCall& line : dc.Calls(DrawOp::LineTo)) {
            EXPECT_EQ(line.pen, PenState::BlackPen);
        }
        EXPECT_TRUE(dc.Calls(DrawOp::Ellipse).empty());
    }
}

TEST(RelationshipRender, LayoutFitsEndsToTheHeightsAndDrawingChangesNothing) {
    Linked linked(RelationshipKind::OneToMany);
    // Both ends start out of place: y 400 is far below the To table, which ends at 160, and y 10
    // lies inside the From table although its side is Bottom.
    linked.rel->toPoint = Point{285, 400};  // below the To table's body
    linked.rel->fromSide = BorderSide::Bottom;
    linked.rel->fromPoint = Point{50, 10};
    // Three rows of 12 under a header of 18: both tables are 60 high, as their heights say.
    for (Table* t : {static_cast<Table*>(linked.from), static_cast<Table*>(linked.to)}) {
        for (int i = 0; i < 3; ++i) {
            t->AddAttributeNamed("row");
        }
    }
    // Setting the metrics lays the document out, and this is the step that moves the ends. The To
    // end is pulled up to EndMargin above the table's bottom; the From end goes to EndStub below
    // its table, 60 + 15 = 75, and keeps its x of 50.
    linked.doc.SetTextMetrics(std::make_shared<FixedTextMetrics>(12));
    EXPECT_EQ(linked.rel->toPoint, (Point{285, 100 + 60 - EndMargin}));
    EXPECT_EQ(linked.rel->fromPoint, (Point{50, 60 + EndStub}));

    // Drawing reads the fitted ends and leaves them alone.
    linked.rel->toPoint = Point{285, 400};
    RecordingDrawContext dc;
    ItemRenderer renderer(dc, false);
    linked.rel->DrawUnderlay(renderer);
    EXPECT_EQ(linked.rel->toPoint, (Point{285, 400}));
    // The first 15 characters cover the From stub and the start of the next move. The stub climbs
    // from 75 to 75 - 16 = 59, back to the table's bottom border.
    EXPECT_EQ(Path(dc).substr(0, 15), "M50,75 L50,59 M");
}

TEST(RelationshipRender, SelectedRelationshipGetsFourDotsInOrder) {
    Linked linked(RelationshipKind::OneToMany);
    linked.rel->selected = true;
    RecordingDrawContext dc;
    ItemRenderer renderer(dc, false);
    linked.rel->DrawUnderlay(renderer);
    const auto dots = dc.Calls(DrawOp::Ellipse);
    // The order is From end, To end, then the connector's two corners at midX, first at From's
    // height and then at To's. Each dot reaches 2 units around its point, so (125, 30) gives 123,
    // 28, 127, 32.
    const std::vector<std::vector<int32_t>> expected{
        {123, 28, 127, 32}, {283, 128, 287, 132}, {198, 28, 202, 32}, {198, 128, 202, 132}};
    ASSERT_EQ(dots.size(), expected.size());
    for (size_t i = 0; i < dots.size(); ++i) {
        EXPECT_EQ((std::vector<int32_t>{dots[i].a, dots[i].b, dots[i].c, dots[i].d}), expected[i]);
        EXPECT_EQ(dots[i].brush, BrushState::BlackBrush);
    }
}

// A relationship with no tables must be harmless in both drawing paths. Export is called with the
// lines pass on, so the missing tables are what stops it, and the bounds must come back unchanged.
TEST(RelationshipRender, UnlinkedRelationshipDrawsNothing) {
    Relationship rel;
    RecordingDrawContext dc;
    ItemRenderer renderer(dc, false);
    rel.DrawUnderlay(renderer);
    Rect bounds{1, 1, 1, 1};
    rel.DrawExport(renderer, bounds, true);
    EXPECT_EQ(Path(dc), "");
    EXPECT_EQ(bounds, (Rect{1, 1, 1, 1}));
}

TEST(RelationshipRender, ExportNeedsTheLinesPassAndBothTablesSelected) {
    Linked linked(RelationshipKind::ManyToMany);
    linked.rel->toPoint = Point{285, 400};  // export draws the ends as they stand
    const Rect start{999999, 999999, -999999, -999999};
    struct Case {
        bool linesPass;
        bool fromSelected;
        bool toSelected;
        bool draws;
    };
    // The three failing rows each switch off one condition, so each condition is shown to be
    // needed by itself.
    const Case cases[] = {
        {true, true, true, true},
        {false, true, true, false},
        {true, true, false, false},
        {true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.linesPass << c.fromSelected << c.toSelected);
        linked.from->selected = c.fromSelected;
        linked.to->selected = c.toSelected;
        // The relationship's own selection stays on in every case: it neither replaces a missing
        // table selection nor brings dots into the export.
        linked.rel->selected = true;
        Rect bounds = start;
        RecordingDrawContext dc;
        ItemRenderer renderer(dc, false);
        linked.rel->DrawExport(renderer, bounds, c.linesPass);
        if (c.draws) {
            EXPECT_TRUE(Path(dc).ends_with("M125,30 L200,30 L200,400 L285,400")) << Path(dc);
            EXPECT_TRUE(Path(dc).starts_with("M125,30 L109,30 M116,30")) << Path(dc);
            // Only the connector's vertical part widens the bounds, so left and right are both
            // midX = 200 and the ends' x values 125 and 285 are absent. The y range is that of the
            // two ends, 30 to 400.
            EXPECT_EQ(bounds, (Rect{200, 30, 200, 400}));
        } else {
            EXPECT_EQ(Path(dc), "");
            EXPECT_EQ(bounds, start);
        }
        EXPECT_TRUE(dc.Calls(DrawOp::Ellipse).empty());
    }
}

}  // namespace
}  // namespace vorlan
