#include <gtest/gtest.h>

#include "model_test_support.h"

namespace vorlan {
namespace {

using test::AddLabel;
using test::AddTable;
using test::FakeView;

TEST(Identity, EachItemTakesTheNextNumberWhateverItsKind) {
    const int32_t next = Counters::NextItemId;
    TextLabel label;
    Relationship rel;
    {
        VorlanDoc fresh;  // a document does not restart the count
    }
    FactTable fact;
    EXPECT_EQ(label.id, next);
    EXPECT_EQ(rel.id, next + 1);
    EXPECT_EQ(fact.id, next + 2);
    EXPECT_EQ(fact.name, "Fact" + std::to_string(Counters::FactCounter));
}

TEST(Identity, StoredIdentitiesKeepTheCounterAbove) {
    const int32_t next = Counters::NextItemId;
    RaiseNextItemId(next + 10);
    EXPECT_EQ(Counters::NextItemId, next + 11);
    RaiseNextItemId(next);  // already above: unchanged
    EXPECT_EQ(Counters::NextItemId, next + 11);
    DimensionTable t;
    EXPECT_EQ(t.id, next + 11);
}

TEST(Identity, CounterAtItsLimitWrapsInsteadOfOverflowing) {
    const int32_t saved = Counters::NextItemId;
    RaiseNextItemId(INT32_MAX - 1);  // a file with an identity just below the limit
    EXPECT_EQ(Counters::NextItemId, INT32_MAX);
    RaiseNextItemId(INT32_MAX);  // cannot go above: unchanged
    EXPECT_EQ(Counters::NextItemId, INT32_MAX);
    {
        TextLabel last;
        EXPECT_EQ(last.id, INT32_MAX);
        EXPECT_EQ(Counters::NextItemId, INT32_MIN);
    }
    Counters::NextItemId = saved;  // nothing took an identity in between
}

TEST(Identity, ItemOutsideADocumentMarksNothing) {
    VorlanDoc doc;
    FactTable loose;
    loose.MoveBy(1, 1);
    loose.AddAttributeNamed("a");
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(loose.owner, nullptr);
}

TEST(Placement, CornerThenStepsByKind) {
    VorlanDoc doc;
    // Visible canvas (-40, 30)-(460, 330): shrunken corner at (-15, 55), right edge 435.
    FakeView view(&doc, Rect{-40, 30, 460, 330});
    auto table = std::make_unique<DimensionTable>();
    table->PlaceInView(view);
    EXPECT_EQ(table->x, -15);
    EXPECT_EQ(table->y, 55);
    EXPECT_FALSE(doc.IsModified());  // not yet in the document
    doc.Add(std::move(table));

    auto second = std::make_unique<FactTable>();
    second->PlaceInView(view);
    EXPECT_EQ(second->x, 105);
    EXPECT_EQ(second->y, 55);

    TextLabel label;
    label.width = 20;  // the step does not depend on the label's own width
    label.PlaceInView(view);
    EXPECT_EQ(label.x, 145);
    EXPECT_EQ(label.y, 55);

    // An item standing at its own place does not block itself.
    DiagramItem* first = doc.ItemAt(0);
    first->PlaceInView(view);
    EXPECT_EQ(first->x, -15);
    EXPECT_TRUE(doc.IsModified());
}

TEST(Placement, RowsWrapPastTheRightEdgeAndGoOnBelowTheView) {
    VorlanDoc doc;
    // Shrunken: (25, 25)-(275, 75); table spots per row: 25, 145, 265 (385 > 275).
    FakeView view(&doc, Rect{0, 0, 300, 100});
    std::vector<Point> spots;
    for (int i = 0; i < 7; ++i) {
        auto t = std::make_unique<FactTable>();
        t->PlaceInView(view);
        spots.push_back(Point{t->x, t->y});
        doc.Add(std::move(t));
    }
    const std::vector<Point> expected = {{25, 25},  {145, 25}, {265, 25}, {25, 85},
                                         {145, 85}, {265, 85}, {25, 145}};
    EXPECT_EQ(spots, expected);
}

TEST(Placement, OnlyAnIdenticalCornerBlocks) {
    VorlanDoc doc;
    FakeView view(&doc, Rect{0, 0, 800, 600});
    AddTable<DimensionTable>(doc, 26, 25);
    AddLabel(doc, 25, 26);
    TextLabel label;
    label.PlaceInView(view);
    EXPECT_EQ(label.x, 25);
    EXPECT_EQ(label.y, 25);

    // A table at the corner blocks a label too, which then steps by 160.
    AddTable<DimensionTable>(doc, 25, 25);
    label.PlaceInView(view);
    EXPECT_EQ(label.x, 185);
}

TEST(Placement, NarrowViewAndNoDocumentStillEnd) {
    VorlanDoc doc;
    FakeView narrow(&doc, Rect{0, 0, 10, 10});  // shrunken right edge below the left
    AddTable<FactTable>(doc, 25, 25);
    AddTable<FactTable>(doc, 25, 85);
    FactTable t;
    t.PlaceInView(narrow);
    EXPECT_EQ(t.x, 25);
    EXPECT_EQ(t.y, 145);

    FakeView none(nullptr, Rect{100, 100, 500, 500});
    t.PlaceInView(none);
    EXPECT_EQ(t.x, 125);
    EXPECT_EQ(t.y, 125);

    FakeView far(&doc, Rect{INT32_MAX - 10, INT32_MAX - 10, INT32_MAX, INT32_MAX});
    t.PlaceInView(far);  // no overflow at the end of the canvas
    EXPECT_EQ(t.x, INT32_MAX);
    EXPECT_EQ(t.y, INT32_MAX);
}

}  // namespace
}  // namespace vorlan
