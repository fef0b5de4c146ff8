#include "layout/star_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <vector>

#include "layout_fixtures.h"

namespace vorlan::test {
namespace {

struct Box {
    int64_t left, top, right, bottom;
};

Box BoxOf(const DiagramItem* item) {
    const auto* t = static_cast<const Table*>(item);
    return Box{t->x, t->y, int64_t(t->x) + TableWidth, int64_t(t->y) + t->height};
}

bool Overlap(const Box& a, const Box& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Pairs of tables whose boxes overlap, by list positions.
std::vector<std::pair<size_t, size_t>> Overlaps(const VorlanDoc& doc) {
    const ItemList tables = doc.GetTables();
    std::vector<std::pair<size_t, size_t>> found;
    for (size_t i = 0; i < tables.size(); ++i) {
        for (size_t j = i + 1; j < tables.size(); ++j) {
            if (Overlap(BoxOf(tables[i]), BoxOf(tables[j]))) {
                found.emplace_back(i, j);
            }
        }
    }
    return found;
}

int64_t MiddleY(const Table* t) {
    return int64_t(t->y) + t->height / 2;
}

void LayOut(VorlanDoc& doc, LayoutScope scope = LayoutScope::WholeDiagram) {
    ApplyLayoutPlan(doc, PlanStarLayout(doc, scope));
}

// Everything that places an item, in list order, to compare documents and spot changes.
// Without the table heights, which are derived, it is what a step of the history holds.
std::vector<int64_t> Geometry(const VorlanDoc& doc, bool heights = true) {
    std::vector<int64_t> g;
    for (DiagramItem* item : doc.GetItems()) {
        g.insert(g.end(), {item->x, item->y});
        if (heights && item->IsTable()) {
            g.push_back(static_cast<Table*>(item)->height);
        }
        if (item->TypeCode() == kRelationshipCode) {
            const auto* r = static_cast<Relationship*>(item);
            g.insert(g.end(), {r->fromPoint.x, r->fromPoint.y, r->fromSide, r->toPoint.x,
                               r->toPoint.y, r->toSide, r->midX, r->midY});
        }
    }
    return g;
}

struct Case {
    const char* name;
    std::function<void(VorlanDoc&)> build;
};

const std::vector<Case>& Schemas() {
    static const std::vector<Case> cases = {
        {"one star", [](VorlanDoc& d) { AddStar(d, 8); }},
        {"star with snowflakes", [](VorlanDoc& d) { AddStar(d, 6, 4); }},
        {"facts sharing dimensions",
         [](VorlanDoc& d) {
             AddBus(d, 3, 3, 4);
             AddStar(d, 5, 1, 2000, 0);
         }},
        {"many stars and loose tables",
         [](VorlanDoc& d) {
             for (int s = 0; s < 30; ++s) {
                 AddStar(d, 3 + s % 7, s % 3, (s % 6) * 800, (s / 6) * 500);
             }
             for (int i = 0; i < 25; ++i) {
                 AddDimension(d, 40 * i, 7000, i % 9);
             }
         }},
        {"tables without relationships only",
         [](VorlanDoc& d) {
             for (int i = 0; i < 12; ++i) {
                 AddFact(d, 0, 0);
             }
         }},
        {"facts joined to each other and a dimension cycle",
         [](VorlanDoc& d) {
             Star a = AddStar(d, 3);
             Star b = AddStar(d, 3, 0, 900, 0);
             Link(d, *a.fact, *b.fact);
             Link(d, *a.dims[0], *a.dims[1]);
             Link(d, *a.dims[1], *a.dims[2]);
             Link(d, *a.dims[2], *a.dims[0]);
         }},
        {"a long snowflake chain and a dimension shared by many facts",
         [](VorlanDoc& d) {
             Star s = AddStar(d, 2);
             Table* tip = s.dims[0];
             for (int i = 0; i < 200; ++i) {
                 DimensionTable* next = AddDimension(d, i, -i);
                 Link(d, *next, *tip);
                 tip = next;
             }
             DimensionTable* date = AddDimension(d, 0, 0);
             for (int i = 0; i < 150; ++i) {
                 FactTable* f = AddFact(d, 3 * i, i);
                 Link(d, *date, *f);
                 Link(d, *AddDimension(d, i, 2 * i), *f);
             }
         }},
        {"random links among tables of random kinds, sizes and places",
         [](VorlanDoc& d) {
             uint32_t seed = 12345;
             auto next = [&](uint32_t n) {
                 seed = seed * 1103515245u + 12345u;
                 return (seed >> 8) % n;
             };
             std::vector<Table*> tables;
             for (int i = 0; i < 300; ++i) {
                 const int32_t x = int32_t(next(5000)) - 2500;
                 const int32_t y = int32_t(next(5000)) - 2500;
                 tables.push_back(next(5) == 0 ? static_cast<Table*>(AddFact(d, x, y))
                                               : AddDimension(d, x, y, int(next(12))));
                 if (next(4) == 0) {
                     tables.back()->height = int32_t(next(400));  // stored, sometimes 0
                     tables.back()->headerHeight = int32_t(next(40));
                 }
             }
             for (int i = 0; i < 400; ++i) {  // loops, repeats and both directions included
                 Table* a = tables[next(300)];
                 Table* b = tables[next(300)];
                 if (d.FindRelationship(a->id, b->id) == nullptr) {
                     Link(d, *a, *b);
                 }
             }
             for (int i = 0; i < 40; ++i) {
                 AddNote(d, int32_t(next(6000)) - 3000, int32_t(next(6000)) - 3000,
                         int32_t(next(400)), int32_t(next(200)));
             }
         }},
        {"everything in the far corner of the coordinate range",
         [](VorlanDoc& d) {
             for (int s = 0; s < 6; ++s) {
                 AddStar(d, 5, 1, INT32_MAX - 300, INT32_MAX - 200);
             }
             AddNote(d, INT32_MAX - 100, INT32_MAX - 100);
         }},
        {"coordinates and heights at the ends of the range",
         [](VorlanDoc& d) {
             Star s = AddStar(d, 4, 0, INT32_MAX - 50, INT32_MIN + 10);
             s.dims[0]->height = 900000;
             s.dims[0]->headerHeight = 18;
             s.dims[1]->x = INT32_MIN;
             AddNote(d, INT32_MAX - 10, INT32_MAX - 10);
         }},
    };
    return cases;
}

TEST(StarLayout, NeverOverlapsAndLeavesTheDocumentAloneUntilApplied) {
    for (const Case& c : Schemas()) {
        SCOPED_TRACE(c.name);
        VorlanDoc doc;
        c.build(doc);
        const std::vector<int64_t> before = Geometry(doc);
        const LayoutPlan plan = PlanStarLayout(doc, LayoutScope::WholeDiagram);
        EXPECT_EQ(Geometry(doc), before);
        EXPECT_FALSE(doc.IsModified() && before != Geometry(doc));
        doc.SetModifiedFlag(false);
        ASSERT_TRUE(ApplyLayoutPlan(doc, plan));
        EXPECT_TRUE(doc.IsModified());
        EXPECT_EQ(Overlaps(doc), (std::vector<std::pair<size_t, size_t>>{}));
        for (DiagramItem* item : doc.GetTables()) {
            EXPECT_GT(static_cast<Table*>(item)->height, 0) << "every table has a height";
        }
        // Every middle line runs in the corridor between its ends (a loop beside its column).
        for (DiagramItem* item : doc.GetRelationships()) {
            const auto* r = static_cast<Relationship*>(item);
            if (r->fromTable != r->toTable && r->fromPoint.x != r->toPoint.x) {
                EXPECT_GE(r->midX, std::min(r->fromPoint.x, r->toPoint.x));
                EXPECT_LE(r->midX, std::max(r->fromPoint.x, r->toPoint.x));
            }
        }
    }
}

TEST(StarLayout, SameDiagramSameLayoutWhateverTheIdentities) {
    for (const Case& c : Schemas()) {
        SCOPED_TRACE(c.name);
        VorlanDoc first;
        c.build(first);
        VorlanDoc second;  // built later: other identities and default names
        c.build(second);
        LayOut(first);
        LayOut(second);
        EXPECT_EQ(Geometry(first), Geometry(second));
    }
}

TEST(StarLayout, ALaidOutDiagramStaysAsItIs) {
    for (const Case& c : Schemas()) {
        SCOPED_TRACE(c.name);
        VorlanDoc doc;
        c.build(doc);
        LayOut(doc);
        const std::vector<int64_t> once = Geometry(doc);
        LayOut(doc);
        EXPECT_EQ(Geometry(doc), once);
    }
}

TEST(StarLayout, IsOneStepToUndoAndRedo) {
    for (const Case& c : Schemas()) {
        SCOPED_TRACE(c.name);
        VorlanDoc doc;
        c.build(doc);
        const std::vector<int64_t> before = Geometry(doc, false);
        const size_t steps = doc.GetHistory().Count();
        LayOut(doc);
        const std::vector<int64_t> after = Geometry(doc, false);
        ASSERT_EQ(doc.GetHistory().Count(), steps + 1);
        EXPECT_EQ(doc.UndoName(), "Star Layout");
        EXPECT_TRUE(doc.IsModified());
        doc.Undo();
        EXPECT_EQ(Geometry(doc, false), before);
        EXPECT_FALSE(doc.IsModified());
        doc.Redo();
        EXPECT_EQ(Geometry(doc, false), after);
    }
}

TEST(StarLayout, FactStandsInTheMiddleOfItsDimensions) {
    VorlanDoc doc;
    const Star s = AddStar(doc, 8);
    LayOut(doc);
    int64_t leftLoad = 0;
    int64_t rightLoad = 0;
    int64_t heaviest = 0;
    int64_t top = INT64_MAX;
    int64_t bottom = INT64_MIN;
    for (const DimensionTable* d : s.dims) {
        const bool left = d->x + TableWidth < s.fact->x;
        const bool right = d->x > s.fact->x + TableWidth;
        ASSERT_TRUE(left || right) << d->name << " beside the fact";
        (left ? leftLoad : rightLoad) += d->height;
        heaviest = std::max<int64_t>(heaviest, d->height);
        top = std::min<int64_t>(top, d->y);
        bottom = std::max<int64_t>(bottom, int64_t(d->y) + d->height);
    }
    EXPECT_GT(leftLoad, 0);
    EXPECT_GT(rightLoad, 0);
    EXPECT_LE(std::abs(leftLoad - rightLoad), heaviest) << "the sides balance";
    // The fact's middle is the middle of the dimensions' span, give or take a row.
    EXPECT_NEAR(double(MiddleY(s.fact)), double(top + bottom) / 2, 12.0);
}

TEST(StarLayout, ConnectorsOfAStarAreStraightWhereTheSidesAllow) {
    VorlanDoc doc;
    const Star s = AddStar(doc, 6);
    for (int i = 0; i < 12; ++i) {  // a fact as tall as the dimensions stacked beside it
        s.fact->AddAttributeNamed("measure");
    }
    LayOut(doc);
    std::vector<Point> factEnds;
    auto sideRange = [](const Table* t) {
        return std::pair<int64_t, int64_t>(int64_t(t->y) + t->headerHeight + 10,
                                           int64_t(t->y) + t->height - 10);
    };
    int straight = 0;
    for (const Relationship* r : s.fact->incoming) {
        EXPECT_EQ(SnapEndToTable(*r->fromTable, r->fromPoint).point, r->fromPoint);
        EXPECT_EQ(SnapEndToTable(*r->toTable, r->toPoint).point, r->toPoint);
        const auto [dimTop, dimBottom] = sideRange(r->fromTable);
        const auto [factTop, factBottom] = sideRange(r->toTable);
        if (factTop <= dimTop && dimBottom <= factBottom) {
            EXPECT_EQ(r->fromPoint.y, r->toPoint.y) << r->fromTable->name;
            ++straight;
        }
        factEnds.push_back(r->toPoint);
    }
    EXPECT_GE(straight, 4) << "the dimensions level with the fact at least";
    std::sort(factEnds.begin(), factEnds.end(),
              [](Point a, Point b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    EXPECT_EQ(std::adjacent_find(factEnds.begin(), factEnds.end()), factEnds.end())
        << "each dimension meets the fact at a point of its own";
}

// The drawn segments of a relationship: stubs, the two horizontal runs and the middle line.
struct Segment {
    int64_t x1, y1, x2, y2;
};

std::vector<Segment> Segments(const Relationship& r) {
    auto border = [](Point p, int32_t side) {
        return side == BorderSide::Left    ? Point{p.x + EndStub, p.y}
               : side == BorderSide::Right ? Point{p.x - EndStub, p.y}
                                           : Point{p.x, p.y - EndStub};
    };
    const Point pts[] = {border(r.fromPoint, r.fromSide), r.fromPoint, {r.midX, r.fromPoint.y},
                         {r.midX, r.toPoint.y},           r.toPoint,   border(r.toPoint, r.toSide)};
    std::vector<Segment> out;
    for (size_t k = 0; k + 1 < std::size(pts); ++k) {
        out.push_back(Segment{pts[k].x, pts[k].y, pts[k + 1].x, pts[k + 1].y});
    }
    return out;
}

// Crossings of a horizontal and a vertical segment inside both.
int Crossings(const Relationship& a, const Relationship& b) {
    int n = 0;
    for (const Segment& s : Segments(a)) {
        for (const Segment& t : Segments(b)) {
            for (const auto& [h, v] : {std::pair(s, t), std::pair(t, s)}) {
                if (h.y1 == h.y2 && v.x1 == v.x2 && std::min(h.x1, h.x2) < v.x1 &&
                    v.x1 < std::max(h.x1, h.x2) && std::min(v.y1, v.y2) < h.y1 &&
                    h.y1 < std::max(v.y1, v.y2)) {
                    ++n;
                }
            }
        }
    }
    return n;
}

TEST(StarLayout, ConnectorsOfAStarDoNotCross) {
    // A short fact with many dimensions: most connectors bend toward its side.
    for (int dims : {5, 9, 14}) {
        SCOPED_TRACE(dims);
        VorlanDoc doc;
        const Star s = AddStar(doc, dims, 2);
        LayOut(doc);
        const ItemList rels = doc.GetRelationships();
        for (size_t i = 0; i < rels.size(); ++i) {
            for (size_t j = i + 1; j < rels.size(); ++j) {
                const auto* a = static_cast<Relationship*>(rels[i]);
                const auto* b = static_cast<Relationship*>(rels[j]);
                EXPECT_EQ(Crossings(*a, *b), 0)
                    << a->fromTable->name << " and " << b->fromTable->name;
            }
        }
    }
}

TEST(StarLayout, SharedDimensionsStandBetweenTheirFacts) {
    // Three facts sharing three dimensions have an arrangement of their own (below).
    for (int facts : {2, 4}) {
        SCOPED_TRACE(facts);
        VorlanDoc doc;
        const Bus b = AddBus(doc, facts, 3, 3);
        DimensionTable* flake = AddDimension(doc, 0, 0);  // a snowflake on a shared dimension
        Link(doc, *flake, *b.shared[1]);
        LayOut(doc);
        // The facts stand either side of the shared dimensions.
        int64_t left = INT64_MAX;
        int64_t right = INT64_MIN;
        for (const FactTable* f : b.facts) {
            left = std::min<int64_t>(left, f->x);
            right = std::max<int64_t>(right, f->x);
        }
        for (const DimensionTable* d : b.shared) {
            EXPECT_GT(d->x, left) << d->name;
            EXPECT_LT(d->x, right) << d->name;
        }
        // Each fact's own dimensions stand on its far side, away from the shared ones.
        for (size_t f = 0; f < b.facts.size(); ++f) {
            const int64_t inward = b.shared[0]->x > b.facts[f]->x ? 1 : -1;
            for (const DimensionTable* d : b.own[f]) {
                EXPECT_EQ(d->x > b.facts[f]->x ? 1 : -1, -inward) << d->name;
            }
        }
        // The snowflake of a shared dimension stands under it and loops to it beside the
        // column without running through a table.
        EXPECT_EQ(flake->x, b.shared[1]->x);
        EXPECT_GT(flake->y, b.shared[1]->y);
        const Relationship* loop = flake->outgoing.front();
        EXPECT_EQ(loop->fromSide, loop->toSide);
        EXPECT_TRUE(loop->midX < flake->x || loop->midX > flake->x + TableWidth);
        EXPECT_EQ(Overlaps(doc), (std::vector<std::pair<size_t, size_t>>{}));
    }
}

// Whether a horizontal or vertical segment runs through the inside of a table.
bool RunsThrough(const Segment& s, const Box& b) {
    const int64_t lowX = std::min(s.x1, s.x2);
    const int64_t highX = std::max(s.x1, s.x2);
    const int64_t lowY = std::min(s.y1, s.y2);
    const int64_t highY = std::max(s.y1, s.y2);
    if (s.y1 == s.y2) {
        return b.top < s.y1 && s.y1 < b.bottom && lowX < b.right && b.left < highX;
    }
    return b.left < s.x1 && s.x1 < b.right && lowY < b.bottom && b.top < highY;
}

// Three facts joined to the same three dimensions (and each to dimensions of its own, some
// to dimensions shared by two of them) cannot be drawn without a crossing; as a bus, the two
// facts on one side would cross each other's links three times.
TEST(StarLayout, ThreeFactsSharingThreeDimensionsCrossOnce) {
    const struct {
        int own;
        std::vector<std::pair<int, int>> pairs;  // facts that share one more dimension
    } cases[] = {{0, {}}, {1, {{0, 2}}}, {4, {{2, 1}, {0, 2}}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.own << " own, " << c.pairs.size() << " pairs");
        VorlanDoc doc;
        const Bus b = AddBus(doc, 3, 3, c.own);
        for (auto [f, g] : c.pairs) {
            DimensionTable* d = AddDimension(doc, 50 * f, 900);
            Link(doc, *d, *b.facts[size_t(f)]);
            Link(doc, *d, *b.facts[size_t(g)]);
        }
        DimensionTable* flake = AddDimension(doc, 0, 0);  // a snowflake on a shared dimension
        Link(doc, *flake, *b.shared[1]);
        LayOut(doc);
        EXPECT_EQ(Overlaps(doc), (std::vector<std::pair<size_t, size_t>>{}));
        const ItemList rels = doc.GetRelationships();
        int crossings = 0;
        for (size_t i = 0; i < rels.size(); ++i) {
            for (size_t j = i + 1; j < rels.size(); ++j) {
                crossings += Crossings(*static_cast<Relationship*>(rels[i]),
                                       *static_cast<Relationship*>(rels[j]));
            }
        }
        EXPECT_LE(crossings, 1);
        // No connector hides a crossing under a table.
        for (const DiagramItem* rel : rels) {
            for (const Segment& s : Segments(*static_cast<const Relationship*>(rel))) {
                for (const DiagramItem* t : doc.GetTables()) {
                    EXPECT_FALSE(RunsThrough(s, BoxOf(t))) << static_cast<const Table*>(t)->name;
                }
            }
        }
        // The shared dimensions stand between the facts; the snowflake farther out than the
        // dimension it hangs on.
        Box facts = BoxOf(b.facts[0]);
        for (const FactTable* f : b.facts) {
            const Box box = BoxOf(f);
            facts = Box{std::min(facts.left, box.left), std::min(facts.top, box.top),
                        std::max(facts.right, box.right), std::max(facts.bottom, box.bottom)};
        }
        for (const DimensionTable* d : b.shared) {
            const Box box = BoxOf(d);
            EXPECT_GE(box.left, facts.left) << d->name;
            EXPECT_LE(box.right, facts.right) << d->name;
            EXPECT_GT(MiddleY(d), facts.top) << d->name;
            EXPECT_LT(MiddleY(d), facts.bottom) << d->name;
        }
        const int64_t centre = (facts.left + facts.right) / 2;
        EXPECT_GT(std::abs(flake->x + TableWidth / 2 - centre),
                  std::abs(b.shared[1]->x + TableWidth / 2 - centre));
    }
}

TEST(StarLayout, SnowflakesStandOutsideTheDimensionTheyHangOn) {
    VorlanDoc doc;
    const Star s = AddStar(doc, 4, 4);
    // A second level: a snowflake on a snowflake.
    DimensionTable* deeper = AddDimension(doc, 3, 3);
    Link(doc, *deeper, *s.snowflakes[0]);
    LayOut(doc);
    auto offset = [&](const Table* t) { return int64_t(t->x) - s.fact->x; };
    for (size_t i = 0; i < s.snowflakes.size(); ++i) {
        const int64_t dim = offset(s.dims[i]);
        const int64_t flake = offset(s.snowflakes[i]);
        EXPECT_NE(dim, 0);
        EXPECT_EQ(dim > 0, flake > 0) << "same side as its dimension";
        EXPECT_GT(std::abs(flake), std::abs(dim)) << "farther out";
        const Relationship* link = s.snowflakes[i]->outgoing.front();
        EXPECT_EQ(link->fromPoint.y, link->toPoint.y) << "level with the dimension it hangs on";
    }
    EXPECT_GT(std::abs(offset(deeper)), std::abs(offset(s.snowflakes[0])));
}

TEST(StarLayout, LabelsMoveWithTheirNearestTable) {
    VorlanDoc doc;
    const Star a = AddStar(doc, 4, 0, 0, 0);
    const Star b = AddStar(doc, 4, 0, 3000, 0);
    a.fact->x = -3000;  // the facts well away from their dimensions
    a.fact->y = 2000;
    b.fact->x = 3000;
    b.fact->y = 2000;
    TextLabel* above = AddNote(doc, a.fact->x + 5, a.fact->y - 45);        // just above a's fact
    TextLabel* beside = AddNote(doc, b.fact->x + 120, b.fact->y, 60, 30);  // right of b's fact
    TextLabel* far = AddNote(doc, b.fact->x, b.fact->y + 5000, 80, 30);    // alone, below b
    // A wide title centred over a's fact, whose box a dimension's corner touches.
    TextLabel* title = AddNote(doc, a.fact->x - 90, a.fact->y - 170, 290, 58);
    a.dims[0]->x = a.fact->x + 200;
    a.dims[0]->y = a.fact->y - 120;
    // A label just as far from the table above it as from the one below heads the lower one.
    FactTable* upper = AddFact(doc, 9000, 0);
    FactTable* lower = AddFact(doc, 9000, 250);
    upper->height = lower->height = 100;
    TextLabel* heading = AddNote(doc, 9000, 155);
    LayOut(doc);
    EXPECT_EQ(heading->x + heading->width / 2, lower->x + TableWidth / 2);
    EXPECT_EQ(heading->y + heading->height + 10, lower->y);
    // It is too far from the fact to keep its distance: it comes to rest centred above it.
    EXPECT_EQ(title->x - a.fact->x, -90);
    EXPECT_EQ(title->y + title->height + 10, a.fact->y);
    EXPECT_EQ(above->x - a.fact->x, 5);
    EXPECT_EQ(above->y - a.fact->y, -45);
    EXPECT_EQ(beside->x - b.fact->x, 120);
    EXPECT_EQ(beside->y - b.fact->y, 0);
    // A label far from every table comes to rest centred just above its nearest one.
    EXPECT_EQ(far->x + far->width / 2, b.fact->x + TableWidth / 2);
    EXPECT_EQ(far->y + far->height + 10, b.fact->y);
    // The labels take room of their own: no table stands under one.
    for (const TextLabel* l : {above, beside, far, title, heading}) {
        const Box lb{l->x, l->y, int64_t(l->x) + l->width, int64_t(l->y) + l->height};
        for (DiagramItem* t : doc.GetTables()) {
            EXPECT_FALSE(Overlap(lb, BoxOf(t))) << static_cast<Table*>(t)->name;
        }
    }
}

TEST(StarLayout, SelectionOnlyMovesTheSelectionClearOfTheRest) {
    VorlanDoc doc;
    const Star kept = AddStar(doc, 5);
    LayOut(doc);
    const Star moved = AddStar(doc, 5, 1, kept.fact->x, kept.fact->y);  // dropped on top
    TextLabel* loose = AddNote(doc, -900, -900);
    Link(doc, *moved.dims[0], *kept.fact);  // a link between the two
    doc.SelectAll(false);
    moved.fact->selected = true;
    for (DimensionTable* d : moved.dims) {
        d->selected = true;
    }
    for (DimensionTable* d : moved.snowflakes) {
        d->selected = true;
    }
    // Everything that neither is selected nor links to the selection.
    auto rest = [&] {
        std::vector<int64_t> g;
        for (DiagramItem* item : doc.GetItems()) {
            const bool linkToSelection = item->TypeCode() == kRelationshipCode &&
                                         static_cast<Relationship*>(item)->fromTable->selected;
            if (!item->selected && !linkToSelection) {
                g.insert(g.end(), {item->x, item->y});
                if (item->TypeCode() == kRelationshipCode) {
                    const auto* r = static_cast<Relationship*>(item);
                    g.insert(g.end(), {r->fromPoint.x, r->toPoint.y, r->midX});
                }
            }
        }
        return g;
    };
    const std::vector<int64_t> untouched = rest();
    LayOut(doc, LayoutScope::Selection);
    const std::vector<int64_t> after = rest();
    EXPECT_EQ(after, untouched);
    EXPECT_EQ(loose->x, -900);
    EXPECT_EQ(Overlaps(doc), (std::vector<std::pair<size_t, size_t>>{}));
    // The selection was laid out as a star of its own.
    const int64_t column = std::abs(kept.dims[0]->x - kept.fact->x);
    for (const DimensionTable* d : moved.dims) {
        EXPECT_EQ(std::abs(d->x - moved.fact->x), column) << d->name;
    }
    EXPECT_EQ(std::abs(moved.snowflakes[0]->x - moved.fact->x), 2 * column);
    // The link into the rest of the diagram was routed anew from where its table went.
    const Relationship* bridge = doc.FindRelationship(moved.dims[0]->id, kept.fact->id);
    ASSERT_NE(bridge, nullptr);
    EXPECT_EQ(SnapEndToTable(*moved.dims[0], bridge->fromPoint).point, bridge->fromPoint);
}

// A fact whose dimensions stand around it where the user put them, all but one, which was
// dragged far off. Laying out that dimension (with or without the fact) must bring it back
// where no connector of the fact to the tables left in place runs under it.
TEST(StarLayout, SelectionKeepsClearOfTheConnectorsToTheRest) {
    const struct {
        const char* name;
        std::vector<int> sides;  // of the dimensions left in place: -1 left of the fact, +1 right
        bool withFact;
    } cases[] = {
        {"three left, fact too", {-1, -1, -1}, true},
        {"three right, fact too", {1, 1, 1}, true},
        {"two left and one right, fact too", {-1, 1, -1}, true},
        {"one left and two right, fact too", {1, -1, 1}, true},
        {"three left, dimension alone", {-1, -1, -1}, false},
        {"two left and one right, dimension alone", {-1, 1, -1}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VorlanDoc doc;
        FactTable* fact = AddFact(doc, 400, 300);
        int row[2] = {0, 0};
        std::vector<DimensionTable*> kept;
        for (int side : c.sides) {
            int& k = row[side < 0 ? 0 : 1];
            kept.push_back(AddDimension(doc, side < 0 ? 240 : 560, 220 + 80 * k++));
            Link(doc, *kept.back(), *fact);
        }
        DimensionTable* far = AddDimension(doc, 1500, 1200);
        Link(doc, *far, *fact);
        // Drawn as they stand: heights known, connectors placed between them.
        for (DiagramItem* t : doc.GetTables()) {
            auto* table = static_cast<Table*>(t);
            const TableFrame f = LayoutFrame(*table);
            table->height = f.height;
            table->headerHeight = f.headerHeight;
        }
        for (DiagramItem* r : doc.GetRelationships()) {
            static_cast<Relationship*>(r)->PlaceEnds();
        }
        std::vector<int64_t> keptPlaces;
        for (const DimensionTable* d : kept) {
            keptPlaces.insert(keptPlaces.end(), {d->x, d->y});
        }
        doc.SelectAll(false);
        far->selected = true;
        fact->selected = c.withFact;
        LayOut(doc, LayoutScope::Selection);

        std::vector<int64_t> keptAfter;
        for (const DimensionTable* d : kept) {
            keptAfter.insert(keptAfter.end(), {d->x, d->y});
        }
        EXPECT_EQ(keptAfter, keptPlaces);
        EXPECT_EQ(Overlaps(doc), (std::vector<std::pair<size_t, size_t>>{}));
        const Box moved = BoxOf(far);
        for (const DimensionTable* d : kept) {
            const Relationship* r = doc.FindRelationship(d->id, fact->id);
            ASSERT_NE(r, nullptr);
            for (const Segment& s : Segments(*r)) {
                EXPECT_FALSE(RunsThrough(s, moved)) << "connector of " << d->name;
            }
        }
        // Nor does any connector, the moved table's own included, run under another table.
        for (const DiagramItem* r : doc.GetRelationships()) {
            for (const Segment& s : Segments(*static_cast<const Relationship*>(r))) {
                for (const DiagramItem* t : doc.GetTables()) {
                    EXPECT_FALSE(RunsThrough(s, BoxOf(t)))
                        << static_cast<const Relationship*>(r)->fromTable->name << " under "
                        << static_cast<const Table*>(t)->name;
                }
            }
        }
        // The dimension came back to its fact rather than to some far corner.
        EXPECT_LT(std::abs(int64_t(far->x) - fact->x), 400);
        EXPECT_LT(std::abs(MiddleY(far) - MiddleY(fact)), 400);
    }
}

TEST(StarLayout, NothingToLayOut) {
    VorlanDoc doc;
    AddNote(doc, 5, 5);
    EXPECT_TRUE(PlanStarLayout(doc, LayoutScope::WholeDiagram).Empty());
    AddStar(doc, 3);
    EXPECT_TRUE(PlanStarLayout(doc, LayoutScope::Selection).Empty()) << "nothing selected";
}

TEST(LayoutFrame, StoredHeightsOrTheRowsAtTwelveUnits) {
    VorlanDoc doc;
    DimensionTable* date = AddDimension(doc, 0, 0, 3);  // key and two more
    DimensionTable* keyless = AddDimension(doc, 0, 0, 2);
    keyless->primaryKey = nullptr;
    FactTable* fact = AddFact(doc, 0, 0);  // one attribute
    Link(doc, *date, *fact);
    Link(doc, *keyless, *fact);  // no key, no row
    Link(doc, *date, *keyless);  // the key becomes a row of the keyless dimension
    struct Row {
        const Table* table;
        int32_t height;
    } rows[] = {{date, 18 + 3 * 12 + 6}, {keyless, 18 + 3 * 12 + 6}, {fact, 18 + 2 * 12 + 6}};
    for (const Row& r : rows) {
        const TableFrame f = LayoutFrame(*r.table);
        EXPECT_EQ(f.height, r.height) << r.table->name;
        EXPECT_EQ(f.headerHeight, 18);
    }
    fact->height = 333;
    fact->headerHeight = 21;
    EXPECT_EQ(LayoutFrame(*fact).height, 333);
    EXPECT_EQ(LayoutFrame(*fact).headerHeight, 21);
}

}  // namespace
}  // namespace vorlan::test
