/*
 * Checks the spatial index, and the document queries answered through it, against plain linear
 * walks that serve as the reference. The first tests run a bare index beside a map of handle to
 * box, and compare the answers after every change. The document tests mostly keep two equal
 * documents, apply the same edit to both, then ask one by walking its list and the other through
 * its indexed queries. Random choices come from fixed seeds and are drawn before an edit is
 * applied, because the two documents stay comparable only while they receive identical input.
 */
#include "model/spatial_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "model/document_changes.h"
#include "model_test_support.h"

namespace vorlan {
namespace {

using test::AddLabel;
using test::AddTable;

// Three draws in ten give an extreme box and the other seven an ordinary one. All of them have
// left <= right and top <= bottom, so none removes a handle the way an empty box does. The offsets
// are taken inwards from INT32_MAX and INT32_MIN, so no corner overflows.
ReachBox RandomBox(std::mt19937& rng) {
    auto pick = [&](int32_t low, int32_t high) {
        return std::uniform_int_distribution<int32_t>(low, high)(rng);
    };
    switch (pick(0, 9)) {
        case 0:  // at the ends of the range
            return ReachBox{INT32_MAX - pick(0, 600), pick(-300, 300), INT32_MAX, pick(300, 900)};
        case 1:
            return ReachBox{INT32_MIN, INT32_MIN, INT32_MIN + pick(0, 600),
                            INT32_MIN + pick(0, 50)};
        case 2:  // far too many cells for the grid
            // At its largest this runs from -2^30 to 2^30, a width of 2^31, which is one more than
            // an int32_t holds. Width arithmetic on such a box needs a wider type.
            return ReachBox{-pick(0, 1 << 30), pick(-5000, 0), pick(0, 1 << 30), pick(0, 5000)};
        default: {
            const int32_t x = pick(-4000, 4000);
            const int32_t y = pick(-4000, 4000);
            return ReachBox{x, y, x + pick(0, 700), y + pick(0, 400)};
        }
    }
}

TEST(SpatialIndex, QueriesMatchAScanOfEveryBoxThroughSetsMovesAndRemovals) {
    std::mt19937 rng(7);
    SpatialIndex index;
    std::map<ItemHandle, ReachBox> boxes;
    auto any = [&](int high) { return std::uniform_int_distribution<int>(0, high)(rng); };
    for (int round = 0; round < 3000; ++round) {
        // Handles run from 1 to 300 over 3000 rounds, about ten uses each. So Set often meets a
        // handle that is already present, which makes it a move, and Remove sometimes meets one
        // that is absent.
        const ItemHandle handle = ItemHandle(1 + any(299));
        if (any(4) == 0) {
            index.Remove(handle);
            boxes.erase(handle);
        } else {
            const ReachBox box = RandomBox(rng);
            index.Set(handle, box);
            boxes[handle] = box;
        }
        // The map holds a handle once, so this fails if a second Set adds an entry instead of
        // replacing the first, or if removing an absent handle changes the count.
        ASSERT_EQ(index.Size(), boxes.size());
        // About one query in 21 covers the whole range; the rest divide evenly between single
        // points and random boxes. Points reach 4500 each way, past the 4000 limit for an ordinary
        // box's first corner, so some land where little or nothing lies.
        const ReachBox area = any(20) == 0  ? ReachBox{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}
                              : any(1) == 0 ? PointReach(Point{any(9000) - 4500, any(9000) - 4500})
                                            : RandomBox(rng);
        std::vector<ItemHandle> expected;
        for (const auto& [h, box] : boxes) {
            if (box.Meets(area)) {
                expected.push_back(h);
            }
        }
        std::vector<ItemHandle> found = index.Query(area);
        // The expected handles come out of the map in ascending order, while Query is not held to
        // an order here. Duplicates are kept, so a box spanning several cells but reported twice
        // fails the comparison.
        std::sort(found.begin(), found.end());
        ASSERT_EQ(found, expected) << "round " << round;
    }
    index.Clear();
    EXPECT_TRUE(index.Query(ReachBox{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}).empty());
}

TEST(SpatialIndex, AnEmptyBoxTakesTheHandleOut) {
    SpatialIndex index;
    index.Set(3, ReachBox{0, 0, 10, 10});
    // Setting an empty box must also drop the box stored before it; otherwise the query below
    // would still find the handle at its old place.
    index.Set(3, ReachBox{});
    EXPECT_FALSE(index.Contains(3));
    EXPECT_TRUE(index.Query(ReachBox{0, 0, 10, 10}).empty());
}

// --- The document's answers against a walk over its whole list, as picking always was ---

// What a press picks: the first item front to back whose relationship part or body is hit.
DiagramItem* Pick(const ItemList& frontToBack, Point p) {
    for (DiagramItem* item : frontToBack) {
        // The type code is tested before the cast, since only relationships have parts. Both tests
        // are made on one item before going to the next, so the body of a front item wins over a
        // relationship part behind it.
        if (item->TypeCode() == kRelationshipCode &&
            static_cast<Relationship*>(item)->HitPart(p) != RelationshipPart::None) {
            return item;
        }
        if (item->HitTest(p)) {
            return item;
        }
    }
    return nullptr;
}

// Keeps overwriting the result, so the backmost hit is returned. Together with Pick this checks
// both ends of the order: a candidate list that lost an item at the back could still satisfy Pick.
DiagramItem* BackHit(const ItemList& frontToBack, Point p) {
    DiagramItem* found = nullptr;
    for (DiagramItem* item : frontToBack) {
        if (item->HitTest(p)) {
            found = item;
        }
    }
    return found;
}

// A hover as the view runs it: the item that sets the cursor (or none), and whether a label
// changed its hot state on the way.
std::pair<ItemHandle, bool> Hover(VorlanDoc& doc, const ItemList& frontToBack, Point p) {
    bool changed = false;
    for (DiagramItem* item : frontToBack) {
        bool sets = false;
        if (item->TypeCode() == kRelationshipCode) {
            sets = static_cast<Relationship*>(item)->HitPart(p) != RelationshipPart::None;
        } else if (item->TypeCode() == kLabelCode) {
            // UpdateHover stands left of the || so that it runs for each label reached, even once
            // changed is true. The grip is read afterwards, when it belongs to this point.
            changed = doc.UpdateHover(item->Handle(), p) || changed;
            sets = static_cast<TextLabel*>(item)->grip != LabelGrip::None;
        } else {
            sets = item->HitTest(p);
        }
        if (sets) {
            // Items behind the one that sets the cursor are not visited, so labels further back
            // keep the hover state they had.
            return {item->Handle(), changed};
        }
    }
    return {0, changed};
}

// Both members are ordinary documents; only the way the tests question them differs. Both calls f
// twice, so f must not draw from a shared random generator, or the two would get different edits.
struct Twins {
    VorlanDoc walked;   // answered by walking the list
    VorlanDoc indexed;  // answered by the spatial index
    template <typename F>
    void Both(F f) {
        f(walked);
        f(indexed);
    }
};

// Every item's geometry, sizes, selection and hover state, in list order.
std::vector<std::tuple<ItemGeometry, int32_t, bool, bool, int32_t>> StateOf(const VorlanDoc& doc) {
    std::vector<std::tuple<ItemGeometry, int32_t, bool, bool, int32_t>> out;
    for (const DiagramItem* item : doc.GetItems()) {
        const int32_t height = item->IsTable() ? static_cast<const Table*>(item)->height : 0;
        bool hot = false;
        int32_t grip = 0;
        if (item->TypeCode() == kLabelCode) {
            hot = static_cast<const TextLabel*>(item)->hot;
            grip = int32_t(static_cast<const TextLabel*>(item)->grip);
        }
        out.emplace_back(GeometryOf(*item), height, item->selected, hot, grip);
    }
    return out;
}

std::optional<Rect> WalkedExtent(const VorlanDoc& doc) {
    // The rectangle starts inside out, so the first item replaces all four sides: a table spanning
    // 100 to 210 across turns INT32_MAX and INT32_MIN into 100 and 210. If it is still inverted at
    // the end, nothing added any bounds and there is no extent.
    Rect r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const DiagramItem* item : doc.GetItems()) {
        item->AddToBounds(r);
    }
    if (doc.ItemCount() == 0 || r.left > r.right || r.top > r.bottom) {
        return std::nullopt;
    }
    return r;
}

void Build(VorlanDoc& doc, uint32_t seed) {
    // The generator is local and seeded by the caller, so building twice with one seed gives the
    // same layout in both twins.
    std::mt19937 rng(seed);
    auto at = [&] { return std::uniform_int_distribution<int32_t>(-1500, 1500)(rng); };
    doc.SetTextMetrics(std::make_shared<FixedTextMetrics>(14));
    std::vector<Table*> tables;
    for (int i = 0; i < 40; ++i) {
        if (i % 3 == 0) {
            tables.push_back(AddTable<FactTable>(doc, at(), at()));
        } else {
            auto* dim = AddTable<DimensionTable>(doc, at(), at());
            dim->AddAttributeNamed("key");
            dim->primaryKey = dim->attributes[0].get();
            tables.push_back(dim);
        }
    }
    for (int i = 0; i < 30; ++i) {
        Table* from = tables[size_t(i) % tables.size()];
        // For i = 5 this joins table 5 to table 38. The two indices differ by 6i + 3, which is odd
        // and so never a multiple of the 40 tables; all 30 pairs are therefore joined.
        Table* to = tables[size_t(i * 7 + 3) % tables.size()];
        if (from != to) {
            CreateRelationship(
                doc, *from, *to,
                i % 4 == 0 ? RelationshipKind::ManyToMany : RelationshipKind::OneToMany);
        }
    }
    for (int i = 0; i < 12; ++i) {
        TextLabel* label = AddLabel(doc, at(), at());
        label->width = 20 + int32_t(rng() % 300);
        label->height = 20 + int32_t(rng() % 200);
    }
    // Comes last because the label sizes above are written straight into the fields and the
    // relationships have just been attached.
    doc.Relayout();
}

// A point on or near one of the items, where the zones and edges are.
Point NearSomething(const VorlanDoc& doc, std::mt19937& rng) {
    // The document must hold at least one item, since the remainder by zero is undefined.
    const DiagramItem* item = doc.ItemAt(rng() % doc.ItemCount());
    const ReachBox box = ItemReach(*item);
    // Reaches five units beyond each side, so 100 to 210 gives 95 to 215 and near misses are tried
    // too. The max keeps the bounds in order when high is below low, which the distribution
    // requires.
    auto near = [&](int32_t low, int32_t high) {
        return std::uniform_int_distribution<int32_t>(low - 5, std::max(low, high) + 5)(rng);
    };
    return Point{near(box.left, box.right), near(box.top, box.bottom)};
}

TEST(DocumentSpatial, PickingHoverRubberBandAndExtentMatchTheWalkThroughEdits) {
    Twins twins;
    twins.Both([](VorlanDoc& doc) { Build(doc, 11); });
    std::mt19937 rng(5);
    auto any = [&](int high) { return std::uniform_int_distribution<int>(0, high)(rng); };
    for (int round = 0; round < 400; ++round) {
        // The same edit on both, through the editing interface.
        const size_t n = twins.walked.ItemCount();
        // Every random value of the edit is fixed here, ahead of Both, so each twin performs
        // exactly the same one.
        const size_t i = size_t(any(int(n) - 1));
        const int kind = any(12);
        const int32_t dx = any(80) - 40;
        const int32_t dy = any(80) - 40;
        const Point somewhere = NearSomething(twins.walked, rng);
        twins.Both([&](VorlanDoc& doc) {
            DiagramItem* item = doc.ItemAt(std::min(i, doc.ItemCount() - 1));
            const ItemHandle h = item->Handle();
            switch (kind) {
                case 0:
                case 1:  // a drag: several moves inside one step
                    doc.SelectAll(false);
                    doc.EditSelect(h, true);
                    doc.BeginEdit("Move");
                    for (int step = 0; step < 3; ++step) {
                        doc.EditMoveSelection(dx, dy);
                    }
                    doc.EndEdit();
                    break;
                case 2:
                    // Moves whatever is selected at this point, which is usually what the rubber
                    // band of the previous round left selected.
                    doc.EditNudgeSelection(dx, dy);
                    break;
                case 3:
                    // The part cycles through 1, 2 and 3 with the round, and the item may be of
                    // any kind; the twins must agree on the outcome in each case.
                    doc.EditDragPart(h, RelationshipPart(1 + (round % 3)), somewhere);
                    break;
                case 4:
                    doc.UpdateHover(h, Point{item->x, item->y});
                    doc.EditResizeLabel(h, dx, dy);
                    break;
                case 5:
                    if (item->IsTable()) {
                        doc.EditAddAttribute(h, "more");
                    }
                    break;
                case 6:
                    // Keeps deletions from emptying the document, which the random picks of items
                    // depend on.
                    if (doc.ItemCount() > 20) {
                        doc.EditDeleteItem(h);
                    }
                    break;
                case 7:
                    doc.Undo();
                    break;
                case 8:
                    doc.Redo();
                    break;
                case 9:
                    doc.EditBringToFront(h);
                    break;
                case 12: {
                    // A new relationship gives its To table an inherited row.
                    DiagramItem* other = doc.ItemAt((i * 7 + 1) % doc.ItemCount());
                    if (item->IsTable() && other->IsTable() && other != item) {
                        doc.EditAddItems("Connect", [&] {
                            CreateRelationship(doc, *static_cast<Table*>(item),
                                               *static_cast<Table*>(other),
                                               RelationshipKind::OneToMany);
                        });
                    }
                    break;
                }
                case 10: {
                    auto label = std::make_unique<TextLabel>();
                    label->x = somewhere.x;
                    label->y = somewhere.y;
                    doc.EditAddItem(std::move(label), "New");
                    break;
                }
                // Reached by kind 11 alone.
                default:
                    doc.EditSendToBack(h);
                    break;
            }
        });
        ASSERT_EQ(StateOf(twins.walked), StateOf(twins.indexed)) << "round " << round;
        ASSERT_EQ(twins.indexed.Extent(), WalkedExtent(twins.walked)) << "round " << round;
        for (int k = 0; k < 20; ++k) {
            const Point p = NearSomething(twins.walked, rng);
            const ItemList walked = twins.walked.GetItems();
            // The result must keep the list's front to back order, not merely hold the right
            // items, because Pick and BackHit depend on which hit comes first or last.
            const ItemList found = twins.indexed.ItemsMeeting(PointReach(p));
            // The twins hold separate objects, so items are compared by handle, with 0 for no
            // item.
            auto handle = [](const DiagramItem* item) { return item ? item->Handle() : 0; };
            ASSERT_EQ(handle(Pick(walked, p)), handle(Pick(found, p))) << "round " << round;
            ASSERT_EQ(handle(BackHit(walked, p)), handle(BackHit(found, p))) << "round " << round;
            // Hovering changes the labels, and those changes carry over to later points and
            // rounds. The candidates must include each label whose state this point changes, even
            // one the point is not on, because the walk updates those as well.
            ASSERT_EQ(Hover(twins.walked, walked, p),
                      Hover(twins.indexed, twins.indexed.HoverCandidates(p), p))
                << "round " << round;
        }
        const Rect band =
            NormalizedRect(NearSomething(twins.walked, rng), NearSomething(twins.walked, rng));
        // Cleared first because SelectIfInside adds to the selection and does not clear it.
        twins.Both([&](VorlanDoc& doc) { doc.SelectAll(false); });
        for (DiagramItem* item : twins.walked.GetItems()) {
            item->SelectIfInside(band);
        }
        twins.indexed.SelectInRect(band);
        ASSERT_EQ(StateOf(twins.walked), StateOf(twins.indexed)) << "round " << round;
    }
}

TEST(DocumentSpatial, ExtentFollowsTheOutermostItemInwardsAndAway) {
    VorlanDoc doc;
    doc.SetTextMetrics(std::make_shared<FixedTextMetrics>(14));
    Table* inner = AddTable<FactTable>(doc, 0, 0);
    Table* outer = AddTable<FactTable>(doc, 5000, -3000);
    doc.Relayout();
    ASSERT_EQ(doc.Extent(), WalkedExtent(doc));
    doc.EditSelect(outer->Handle(), true);
    // Takes the table from (5000, -3000) to (1000, -500). It is still the outermost, so the extent
    // has to shrink; having been asked for just before, it must not be answered from the earlier
    // result.
    doc.EditMoveSelection(-4000, 2500);
    EXPECT_EQ(doc.Extent(), WalkedExtent(doc));
    // Copied before the deletion, so the query below can look at the place the table has left
    // without reading the table.
    const ReachBox outerPlace = ItemReach(*outer);
    doc.EditDeleteSelection();
    EXPECT_EQ(doc.Extent(), WalkedExtent(doc));
    EXPECT_TRUE(doc.ItemsMeeting(outerPlace).empty());
    doc.EditSelect(inner->Handle(), true);
    doc.EditDeleteSelection();
    EXPECT_EQ(doc.Extent(), std::nullopt);
    doc.Undo();
    EXPECT_EQ(doc.Extent(), WalkedExtent(doc));
}

TEST(DocumentSpatial, ATableTheLayoutGrowsOrShrinksIsIndexedAtItsNewSize) {
    VorlanDoc doc;
    doc.SetTextMetrics(std::make_shared<FixedTextMetrics>(14));
    Table* fact = AddTable<FactTable>(doc, 0, 0);
    std::vector<DimensionTable*> dims;
    for (int i = 0; i < 4; ++i) {
        dims.push_back(AddTable<DimensionTable>(doc, 400 * (i + 1), 0));
        dims.back()->AddAttributeNamed("key");
        dims.back()->primaryKey = dims.back()->attributes[0].get();
    }
    doc.Relayout();
    const int32_t before = fact->height;
    // Each joined dimension hands the fact table its key as one more row; the index is asked
    // in between, as every painting asks it.
    for (DimensionTable* dim : dims) {
        // Asking before each connection means the fact table's size at that moment has already
        // been used in an answer when the next row makes it grow.
        ASSERT_EQ(doc.Extent(), WalkedExtent(doc));
        doc.EditAddItems(
            "Connect", [&] { CreateRelationship(doc, *dim, *fact, RelationshipKind::OneToMany); });
    }
    ASSERT_GT(fact->height, before + 40);
    // Two units above the new bottom edge. As the table grew by more than 40, this point lies
    // below the old bottom, and a box of the old height would miss it.
    const Point nearBottom{fact->x + 5, fact->y + fact->height - 2};
    const ItemList found = doc.ItemsMeeting(PointReach(nearBottom));
    EXPECT_NE(std::find(found.begin(), found.end(), fact), found.end());
    EXPECT_EQ(doc.Extent(), WalkedExtent(doc));
    // Undo takes the rows away again, and the fact table, the lowest item, shrinks with them.
    for (size_t i = 0; i < dims.size(); ++i) {
        doc.Undo();
        ASSERT_EQ(doc.Extent(), WalkedExtent(doc));
    }
    EXPECT_EQ(fact->height, before);
}

TEST(DocumentSpatial, ADragLaysOutWhatAWholeLayoutWould) {
    // One document lays out each move of the drag as the editing interface does; the other
    // is laid out whole after every move as well, which must find nothing left to do.
    Twins twins;
    twins.Both([](VorlanDoc& doc) { Build(doc, 23); });
    std::mt19937 rng(9);
    for (int drag = 0; drag < 40; ++drag) {
        const size_t i = rng() % twins.walked.ItemCount();
        const int32_t dx = int32_t(rng() % 61) - 30;
        const int32_t dy = int32_t(rng() % 61) - 30;
        twins.Both([&](VorlanDoc& doc) {
            doc.SelectAll(false);
            doc.EditSelect(doc.ItemAt(i)->Handle(), true);
            // The second item is five places further on, wrapping at the end of the list, so a
            // drag can move items that are joined to each other or to tables that stay put.
            doc.EditSelect(doc.ItemAt((i + 5) % doc.ItemCount())->Handle(), true);
            doc.BeginEdit("Move");
        });
        for (int step = 0; step < 4; ++step) {
            twins.indexed.EditMoveSelection(dx, dy);
            twins.walked.EditMoveSelection(dx, dy);
            twins.walked.Relayout();
            // Compared after every move while the edit is still open, so a layout put off until
            // EndEdit would fail here.
            ASSERT_EQ(StateOf(twins.walked), StateOf(twins.indexed)) << "drag " << drag;
        }
        twins.Both([](VorlanDoc& doc) { doc.EndEdit(); });
    }
}

}  // namespace
}  // namespace vorlan
