#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "model_test_support.h"

namespace vorlan {
namespace {

using test::AddLabel;
using test::AddTable;
using test::FakePrompt;

TEST(RelationshipLinks, SetTablesKeepsTheListsInStep) {
    VorlanDoc doc;
    auto* a = AddTable<DimensionTable>(doc, 0, 0);
    auto* b = AddTable<DimensionTable>(doc, 300, 0);
    auto* c = AddTable<FactTable>(doc, 600, 0);
    auto* r = doc.Add(std::make_unique<Relationship>());
    EXPECT_EQ(r->Kind(), RelationshipKind::OneToMany);

    r->SetFromTable(a);
    r->SetToTable(b);
    EXPECT_EQ(a->outgoing, (RelationshipList{r}));
    EXPECT_EQ(b->incoming, (RelationshipList{r}));
    r->SetToTable(c);
    EXPECT_TRUE(b->incoming.empty());
    EXPECT_EQ(c->incoming, (RelationshipList{r}));
    r->SetFromTable(a);  // again: still listed once
    EXPECT_EQ(a->outgoing, (RelationshipList{r}));
    r->SetFromTable(nullptr);
    r->SetToTable(nullptr);
    EXPECT_TRUE(a->outgoing.empty());
    EXPECT_TRUE(c->incoming.empty());
}

TEST(RelationshipLinks, ATableThatRefusesASharedIdentityIsNotLinked) {
    // Two relationships with one identity (odd file) from the same table: the second cannot
    // be listed, so it must not refer to the table either, or deleting the table would leave
    // it pointing at freed memory.
    VorlanDoc doc;
    auto* a = AddTable<DimensionTable>(doc, 0, 0);
    auto* b = AddTable<FactTable>(doc, 300, 0);
    auto* r1 = doc.Add(std::make_unique<Relationship>());
    auto twin = std::make_unique<Relationship>();
    twin->id = r1->id;
    auto* r2 = doc.Add(std::move(twin));
    r1->SetFromTable(a);
    r1->SetToTable(b);
    r2->SetFromTable(a);
    r2->SetToTable(b);
    EXPECT_EQ(r2->fromTable, nullptr);
    EXPECT_EQ(r2->toTable, nullptr);
    EXPECT_EQ(a->outgoing, (RelationshipList{r1}));

    doc.DeleteItemById(a->id);
    EXPECT_EQ(doc.ItemCount(), 2u);  // r2 and b remain; r1 went with a
    EXPECT_EQ(doc.FindItemById(r2->id), r2);
    EXPECT_TRUE(b->incoming.empty());
}

// A document from a file may hold the identities the counter hands out next (identities
// at the end of the 32-bit range make it wrap onto them): a new relationship takes another,
// so that saving cannot make its links name the wrong item.
TEST(RelationshipLinks, ANewRelationshipNeverSharesAnIdentity) {
    VorlanDoc doc;
    auto* from = doc.Add(std::make_unique<DimensionTable>());
    auto* to = doc.Add(std::make_unique<FactTable>());
    std::vector<std::unique_ptr<TextLabel>> labels(4);
    for (auto& label : labels) {
        label = std::make_unique<TextLabel>();
    }
    const int32_t next = Counters::NextItemId;
    for (size_t i = 0; i < labels.size(); ++i) {
        labels[i]->id = WrapAdd(next, int64_t(i));
        doc.Add(std::move(labels[i]));
    }
    Relationship* rel = CreateRelationship(doc, *from, *to, RelationshipKind::OneToMany);
    EXPECT_EQ(rel->id, WrapAdd(next, 4));
    EXPECT_EQ(doc.FindItemById(rel->id), rel);
    EXPECT_EQ(doc.UnusedIdentity(from->id + 100000), from->id + 100000);
}

TEST(RelationshipLinks, ResolveLinksFindsTablesByStoredIdentity) {
    VorlanDoc doc;
    auto* a = AddTable<DimensionTable>(doc, 0, 0);
    auto* label = AddLabel(doc);
    auto* r = doc.Add(std::make_unique<Relationship>());
    r->storedFromId = a->id;
    r->storedToId = label->id;  // not a table: that end stays without one
    r->ResolveLinks();
    EXPECT_EQ(r->fromTable, a);
    EXPECT_EQ(r->toTable, nullptr);
    EXPECT_EQ(a->outgoing, (RelationshipList{r}));
}

class MapLookup : public PasteLookup {
  public:
    DiagramItem* FindPasted(int32_t id) const override {
        auto it = items.find(id);
        return it == items.end() ? nullptr : it->second;
    }
    std::map<int32_t, DiagramItem*> items;
};

TEST(RelationshipLinks, ResolvePastedLinks) {
    DimensionTable a;
    TextLabel label;
    DimensionTable old;
    Relationship r;
    r.SetToTable(&old);
    MapLookup lookup;
    lookup.items = {{1, &a}, {2, &label}};
    r.storedFromId = 1;
    r.storedToId = 3;  // not pasted: the To end stays as it was
    r.ResolvePastedLinks(lookup);
    EXPECT_EQ(r.fromTable, &a);
    EXPECT_EQ(r.toTable, &old);
    r.storedToId = 2;  // pasted but not a table: no table at that end
    r.ResolvePastedLinks(lookup);
    EXPECT_EQ(r.toTable, nullptr);
    EXPECT_TRUE(old.incoming.empty());
    r.SetFromTable(nullptr);
}

TEST(RelationshipPlacement, PlaceEndsBySideOfTheTables) {
    struct Case {
        int32_t fromX, toX;
        int32_t fromSide, fromPointX, toSide, toPointX, midX;
    };
    const Case cases[] = {
        {0, 300, BorderSide::Right, 125, BorderSide::Left, 285, 205},
        {300, 0, BorderSide::Left, 285, BorderSide::Right, 125, 205},
        {50, 50, BorderSide::Left, 35, BorderSide::Right, 175, 105},      // equal x
        {-100, -99, BorderSide::Right, 25, BorderSide::Left, -114, -44},  // -89/2 truncates
    };
    for (const Case& c : cases) {
        VorlanDoc doc;
        auto* f = AddTable<DimensionTable>(doc, c.fromX, 10, 101, 21);
        auto* t = AddTable<DimensionTable>(doc, c.toX, 200, 60, 20);
        auto* r = CreateRelationship(doc, *f, *t, RelationshipKind::ManyToMany);
        SCOPED_TRACE(c.fromX);
        EXPECT_EQ(r->fromSide, c.fromSide);
        EXPECT_EQ(r->fromPoint.x, c.fromPointX);
        EXPECT_EQ(r->toSide, c.toSide);
        EXPECT_EQ(r->toPoint.x, c.toPointX);
        EXPECT_EQ(r->midX, c.midX);
        EXPECT_EQ(r->fromPoint.y, 10 + 21 + 40);  // body middle, (101 - 21) / 2 = 40
        EXPECT_EQ(r->toPoint.y, 200 + 20 + 20);
        EXPECT_EQ(r->midY, (71 + 240) / 2);
        EXPECT_EQ(r->Kind(), RelationshipKind::ManyToMany);
        EXPECT_EQ(doc.ItemAt(0), r);
    }
}

TEST(RelationshipPlacement, PlaceEndsAndFitNeedBothTables) {
    DimensionTable a;
    Relationship r;
    r.SetFromTable(&a);
    r.fromPoint = Point{1, 2};
    r.PlaceEnds();
    r.FitEndsToTables();
    EXPECT_EQ(r.fromPoint, (Point{1, 2}));
    r.SetFromTable(nullptr);
}

// The candidate walk exactly as described for the snapping rule, for comparison.
SnappedEnd ReferenceSnap(const Table& t, Point p) {
    const int64_t l = t.x, h = int64_t(t.y) + t.headerHeight, b = int64_t(t.y) + t.height;
    double best = 99999999.0;
    SnappedEnd result{Point{0, 0}, -1};
    auto tryIt = [&](int64_t x, int64_t y, int32_t side) {
        const double dx = double(x) - p.x, dy = double(y) - p.y;
        const double d = std::sqrt(dx * dx + dy * dy);
        if (d < best) {
            best = d;
            result = SnappedEnd{Point{int32_t(x), int32_t(y)}, side};
        }
    };
    for (auto [sx, side] : {std::pair{l - 15, int32_t(BorderSide::Left)},
                            std::pair{l + 125, int32_t(BorderSide::Right)}}) {
        int64_t y = h + 5;
        bool last = false;
        while (!last) {
            y += 5;
            if (y > b - 10) {
                y = b - 10;
                last = true;
            }
            tryIt(sx, y, side);
        }
    }
    int64_t x = l + 5;
    bool last = false;
    while (!last) {
        x += 5;
        if (x > l + 100) {
            x = l + 100;
            last = true;
        }
        tryIt(x, b + 15, BorderSide::Bottom);
    }
    return result;
}

TEST(RelationshipSnap, TiesGoToTheEarlierCandidate) {
    // Body taller than 65: (L + 55, H + 10) is 70 from both side candidates; left wins.
    DimensionTable t;
    t.x = 1000;
    t.y = 500;
    t.headerHeight = 20;
    t.height = 120;
    const int32_t h = 520;
    SnappedEnd s = SnapEndToTable(t, Point{1055, h + 10});
    EXPECT_EQ(s.side, BorderSide::Left);
    EXPECT_EQ(s.point, (Point{985, h + 10}));

    // Between two stepped candidates: the nearer one.
    s = SnapEndToTable(t, Point{980, h + 23});
    EXPECT_EQ(s.point, (Point{985, h + 25}));

    // Half-way between the last stepped candidate and the clamped last one (4 apart): the
    // earlier one.
    DimensionTable shortBody;
    shortBody.x = 1000;
    shortBody.y = 500;
    shortBody.headerHeight = 20;
    shortBody.height = 94;  // candidates 530, 535, ..., 580, then 584
    s = SnapEndToTable(shortBody, Point{980, 582});
    EXPECT_EQ(s.point, (Point{985, 580}));
    EXPECT_EQ(s.side, BorderSide::Left);

    // Far below: bottom, with x clamped to L + 10 ... L + 100.
    s = SnapEndToTable(t, Point{0, 5000});
    EXPECT_EQ(s.side, BorderSide::Bottom);
    EXPECT_EQ(s.point, (Point{1010, 635}));
    s = SnapEndToTable(t, Point{1300, 5000});
    EXPECT_EQ(s.point, (Point{1100, 635}));
    EXPECT_EQ(s.side, BorderSide::Bottom);

    // Far to the right, above the header: the right side's first candidate.
    s = SnapEndToTable(t, Point{5000, 0});
    EXPECT_EQ(s.side, BorderSide::Right);
    EXPECT_EQ(s.point, (Point{1125, h + 10}));
}

TEST(RelationshipSnap, AgreesWithTheFullCandidateWalk) {
    // Short tables (a single candidate per side), bodies that are not a multiple of the step
    // (the last candidate closer than 5) and points all around.
    const int32_t heights[] = {0, 20, 25, 39, 40, 41, 44, 45, 46, 63, 100, 137};
    const int32_t headers[] = {0, 20};
    int checked = 0;
    for (int32_t height : heights) {
        for (int32_t header : headers) {
            DimensionTable t;
            t.x = 40;
            t.y = 30;
            t.height = height;
            t.headerHeight = header;
            for (int32_t px = -40; px <= 220; px += 7) {
                for (int32_t py = -20; py <= 240; py += 3) {
                    const SnappedEnd want = ReferenceSnap(t, Point{px, py});
                    const SnappedEnd got = SnapEndToTable(t, Point{px, py});
                    ASSERT_EQ(got.point, want.point) << height << " " << px << "," << py;
                    ASSERT_EQ(got.side, want.side) << height << " " << px << "," << py;
                    ++checked;
                }
            }
        }
    }
    EXPECT_GT(checked, 10000);
}

TEST(RelationshipSnap, HugeStoredHeightIsAnsweredAtOnce) {
    DimensionTable t;
    t.x = 0;
    t.y = 0;
    t.headerHeight = 0;
    t.height = INT32_MAX;  // a side of some 430 million candidates
    const SnappedEnd s = SnapEndToTable(t, Point{-100, 1000003});
    EXPECT_EQ(s.side, BorderSide::Left);
    EXPECT_EQ(s.point, (Point{-15, 1000005}));  // 1000000 and 1000005 are 3 and 2 away
}

TEST(RelationshipFit, EndsFollowTheTableHeight) {
    VorlanDoc doc;
    auto* a = AddTable<DimensionTable>(doc, 0, 0, 200, 20);
    auto* b = AddTable<DimensionTable>(doc, 300, 0, 200, 20);
    auto* r = CreateRelationship(doc, *a, *b, RelationshipKind::OneToMany);
    r->fromPoint = Point{125, 180};
    r->fromSide = BorderSide::Right;
    r->toPoint = Point{360, 0};
    r->toSide = BorderSide::Bottom;
    a->height = 100;  // lost attribute rows
    r->FitEndsToTables();
    EXPECT_EQ(r->fromPoint, (Point{125, 90}));
    EXPECT_EQ(r->toPoint, (Point{360, 215}));
    r->fromPoint.y = 40;  // higher up keeps its place
    r->toSide = BorderSide::Top;
    r->toPoint = Point{1, 2};
    r->FitEndsToTables();
    EXPECT_EQ(r->fromPoint, (Point{125, 40}));
    EXPECT_EQ(r->toPoint, (Point{1, 2}));
}

TEST(RelationshipMove, MiddleMovesOnceWhenBothTablesMove) {
    VorlanDoc doc;
    auto* a = AddTable<DimensionTable>(doc, 0, 0);
    auto* b = AddTable<DimensionTable>(doc, 300, 100);
    auto* r = CreateRelationship(doc, *a, *b, RelationshipKind::OneToMany);
    const Point from = r->fromPoint, to = r->toPoint;
    const int32_t midX = r->midX, midY = r->midY;

    a->selected = b->selected = true;
    doc.MoveSelected(10, 0);
    EXPECT_EQ(r->fromPoint, (Point{from.x + 10, from.y}));
    EXPECT_EQ(r->toPoint, (Point{to.x + 10, to.y}));
    EXPECT_EQ(r->midX, midX + 10);
    EXPECT_EQ(r->midY, midY);

    // Only the From table moves: its end and the middle follow, the To end stays.
    b->selected = false;
    doc.MoveSelected(10, 4);
    EXPECT_EQ(r->fromPoint, (Point{from.x + 20, from.y + 4}));
    EXPECT_EQ(r->toPoint, (Point{to.x + 10, to.y}));
    EXPECT_EQ(r->midX, midX + 20);
    EXPECT_EQ(r->midY, midY + 4);

    // The rule goes by the smaller identity, whichever end it is.
    a->selected = b->selected = true;
    b->MoveBy(0, 5);  // b has the larger identity: the middle stays
    EXPECT_EQ(r->midY, midY + 4);
    a->MoveBy(0, 5);
    EXPECT_EQ(r->midY, midY + 9);

    r->MoveBy(100, 100);  // relationships move only with their tables
    r->OnTableMoved(nullptr, 100, 100);
    EXPECT_EQ(r->midX, midX + 20);
}

TEST(RelationshipHit, PartsAndTheirEdges) {
    Relationship r;
    DimensionTable a, b;
    r.SetFromTable(&a);
    r.SetToTable(&b);
    r.fromPoint = Point{100, 50};
    r.fromSide = BorderSide::Left;
    r.toPoint = Point{300, 150};
    r.toSide = BorderSide::Bottom;
    r.midX = 200;
    struct Case {
        Point p;
        RelationshipPart part;
    };
    const Case cases[] = {
        {{100, 50}, RelationshipPart::FromEnd}, {{114, 52}, RelationshipPart::FromEnd},
        {{115, 50}, RelationshipPart::None},    {{100, 53}, RelationshipPart::None},
        {{100, 47}, RelationshipPart::FromEnd}, {{99, 50}, RelationshipPart::None},
        {{297, 135}, RelationshipPart::ToEnd},  {{302, 149}, RelationshipPart::ToEnd},
        {{300, 150}, RelationshipPart::None},   {{303, 140}, RelationshipPart::None},
        {{196, 46}, RelationshipPart::Middle},  {{203, 153}, RelationshipPart::Middle},
        {{204, 100}, RelationshipPart::None},   {{200, 154}, RelationshipPart::None},
        {{150, 50}, RelationshipPart::None},  // horizontal segments are no hit area
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.HitPart(c.p), c.part) << c.p.x << "," << c.p.y;
    }
    EXPECT_FALSE(r.HitTest(Point{100, 50}));

    // A missing end offers no hit area; the middle band remains. An unknown side has none.
    r.SetFromTable(nullptr);
    EXPECT_EQ(r.HitPart(Point{100, 50}), RelationshipPart::None);
    r.toSide = 77;
    EXPECT_EQ(r.HitPart(Point{300, 140}), RelationshipPart::None);
    EXPECT_EQ(r.HitPart(Point{200, 100}), RelationshipPart::Middle);
    r.toSide = BorderSide::Top;
    EXPECT_EQ(r.HitPart(Point{300, 150}), RelationshipPart::ToEnd);
    EXPECT_EQ(r.HitPart(Point{300, 165}), RelationshipPart::None);
    r.SetToTable(nullptr);
}

TEST(RelationshipDrag, EndsSnapAndTheMiddleFollowsX) {
    VorlanDoc doc;
    auto* a = AddTable<DimensionTable>(doc, 0, 0, 100, 20);
    auto* b = AddTable<DimensionTable>(doc, 300, 0, 100, 20);
    auto* r = CreateRelationship(doc, *a, *b, RelationshipKind::OneToMany);
    doc.SetModifiedFlag(false);
    r->DragPart(RelationshipPart::FromEnd, Point{50, 500});
    EXPECT_EQ(r->fromSide, BorderSide::Bottom);
    EXPECT_EQ(r->fromPoint, (Point{50, 115}));
    const int32_t midY = r->midY;
    r->DragPart(RelationshipPart::Middle, Point{222, 999});
    EXPECT_EQ(r->midX, 222);
    EXPECT_EQ(r->midY, midY);
    const Point to = r->toPoint;
    r->DragPart(RelationshipPart::None, Point{0, 0});
    EXPECT_EQ(r->toPoint, to);
    EXPECT_FALSE(doc.IsModified());
    r->SetToTable(nullptr);
    r->DragPart(RelationshipPart::ToEnd, Point{0, 0});
    EXPECT_EQ(r->toPoint, to);
}

TEST(RelationshipBounds, MiddleAndEndHeightsOnly) {
    Relationship r;
    r.fromPoint = Point{-1000, 40};
    r.toPoint = Point{5000, 90};
    r.midX = 100;
    Rect bounds{200, 60, 210, 70};
    r.AddToBounds(bounds);
    EXPECT_EQ(bounds, (Rect{100, 40, 210, 90}));

    r.SelectIfInside(Rect{-1000, 40, 5001, 91});
    EXPECT_TRUE(r.selected);
    r.selected = false;
    r.SelectIfInside(Rect{-1000, 40, 5000, 91});  // right edge is outside
    EXPECT_FALSE(r.selected);
    EXPECT_EQ(r.ClipboardSize(), 60);
    EXPECT_EQ(r.TypeCode(), 5);
}

TEST(RelationshipConnect, CreationRules) {
    VorlanDoc doc;
    auto* d1 = AddTable<DimensionTable>(doc, 0, 0);
    auto* d2 = AddTable<DimensionTable>(doc, 300, 0);
    auto* f = AddTable<FactTable>(doc, 600, 0);
    auto* label = AddLabel(doc);
    FakePrompt never(PromptAnswer::Cancel);

    // Dimension to fact: no question, once only.
    Relationship* r = ConnectTables(doc, d1, f, never);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->fromTable, d1);
    EXPECT_EQ(r->toTable, f);
    EXPECT_EQ(r->Kind(), RelationshipKind::OneToMany);
    EXPECT_EQ(doc.ItemAt(0), r);
    EXPECT_EQ(ConnectTables(doc, d1, f, never), nullptr);
    EXPECT_EQ(never.asked, 0);

    // Combinations that do nothing, without asking.
    EXPECT_EQ(ConnectTables(doc, f, d1, never), nullptr);
    EXPECT_EQ(ConnectTables(doc, d1, d1, never), nullptr);
    EXPECT_EQ(ConnectTables(doc, d1, label, never), nullptr);
    EXPECT_EQ(ConnectTables(doc, label, d1, never), nullptr);
    EXPECT_EQ(ConnectTables(doc, r, f, never), nullptr);
    EXPECT_EQ(ConnectTables(doc, d1, nullptr, never), nullptr);
    EXPECT_EQ(never.asked, 0);
    EXPECT_EQ(doc.GetRelationships().size(), 1u);

    // Two dimensions: the prompt decides.
    EXPECT_EQ(ConnectTables(doc, d1, d2, never), nullptr);
    EXPECT_EQ(never.asked, 1);
    FakePrompt manyToMany(PromptAnswer::ManyToMany);
    Relationship* mn = ConnectTables(doc, d1, d2, manyToMany);
    ASSERT_NE(mn, nullptr);
    EXPECT_EQ(mn->Kind(), RelationshipKind::ManyToMany);
    EXPECT_EQ(ConnectTables(doc, d1, d2, manyToMany), nullptr);
    EXPECT_EQ(manyToMany.asked, 1);  // existing pair: no question

    // The opposite direction is still allowed.
    FakePrompt oneToMany(PromptAnswer::OneToMany);
    Relationship* back = ConnectTables(doc, d2, d1, oneToMany);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Kind(), RelationshipKind::OneToMany);
    EXPECT_EQ(oneToMany.asked, 1);
    EXPECT_EQ(doc.FindRelationship(d2->id, d1->id), back);
    EXPECT_EQ(doc.FindRelationship(d1->id, d2->id), mn);
}

}  // namespace
}  // namespace vorlan
