// Copy, Cut and Paste on documents through the block, without the system clipboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "clipboard_test_support.h"

namespace vorlan {
namespace {

using cliptest::Bytes;
using cliptest::IntAt;

// Two dimensions joined by a relationship, a third table joined to the second, and a label.
struct Star {
    VorlanDoc doc;
    DimensionTable* a = cliptest::AddDimension(doc, "A", {"ka", "x"}, "ka", 100, 50);
    DimensionTable* b = cliptest::AddDimension(doc, "B", {"kb"}, "kb", 400, 80);
    FactTable* f = cliptest::AddFact(doc, "F", 250, 300);
    Relationship* ab = cliptest::Join(doc, *a, *b, RelationshipKind::ManyToMany);
    Relationship* bf = cliptest::Join(doc, *b, *f);
    TextLabel* note = cliptest::AddLabel(doc, "note", 600, 20);
};

TEST(ClipboardTransfer, CopyOfARelationshipBringsItsTables) {
    Star s;
    s.doc.SetModifiedFlag(false);
    s.ab->selected = true;
    const ClipBytes bytes = cliptest::CopyBlock(s.doc);

    EXPECT_FALSE(s.doc.IsModified());
    EXPECT_TRUE(s.a->selected);
    EXPECT_TRUE(s.b->selected);
    EXPECT_FALSE(s.f->selected);
    EXPECT_FALSE(s.bf->selected);
    EXPECT_EQ(int64_t(bytes.size()),
              4 + s.ab->ClipboardSize() + s.a->ClipboardSize() + s.b->ClipboardSize());
    // Records follow the document's list: the relationship (at the front) first.
    EXPECT_EQ(IntAt(bytes, 0), int32_t(bytes.size()));
    EXPECT_EQ(IntAt(bytes, 4), kRelationshipCode);
    EXPECT_EQ(IntAt(bytes, 4 + 60), kDimensionCode);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0xFF), 0);
}

TEST(ClipboardTransfer, CutDeletesTheTablesOfACopiedRelationshipAndWhatHangsOnThem) {
    Star s;
    s.ab->selected = true;
    ClipBytes bytes;
    ASSERT_TRUE(CopySelectionBlock(s.doc, bytes));
    s.doc.DeleteSelected();  // what Cut does once the block is handed over

    // A, B, both relationships gone; the fact table stays with no relationship; the label stays.
    ASSERT_EQ(s.doc.ItemCount(), 2u);
    EXPECT_TRUE(s.doc.GetRelationships().empty());
    auto* fact = static_cast<FactTable*>(s.doc.GetFacts().at(0));
    EXPECT_TRUE(fact->incoming.empty());
    EXPECT_EQ(s.doc.GetLabels().size(), 1u);
    EXPECT_TRUE(s.doc.IsModified());

    // What was cut pastes back whole and joined.
    VorlanDoc other;
    ASSERT_EQ(PasteBlock(other, bytes, Point{}), 3u);
    auto rels = other.GetRelationships();
    ASSERT_EQ(rels.size(), 1u);
    auto* rel = static_cast<Relationship*>(rels[0]);
    ASSERT_NE(rel->fromTable, nullptr);
    ASSERT_NE(rel->toTable, nullptr);
    EXPECT_EQ(rel->fromTable->name, "A");
    EXPECT_EQ(rel->toTable->name, "B");
    EXPECT_EQ(rel->kind, int32_t(RelationshipKind::ManyToMany));
}

TEST(ClipboardTransfer, TablesWithoutTheirRelationshipPasteUnjoined) {
    Star s;
    s.a->selected = true;
    s.b->selected = true;
    const ClipBytes bytes = cliptest::CopyBlock(s.doc);
    EXPECT_FALSE(s.ab->selected);

    VorlanDoc other;
    ASSERT_EQ(PasteBlock(other, bytes, Point{}), 2u);
    EXPECT_TRUE(other.GetRelationships().empty());
    for (DiagramItem* t : other.GetTables()) {
        EXPECT_TRUE(static_cast<Table*>(t)->outgoing.empty());
        EXPECT_TRUE(static_cast<Table*>(t)->incoming.empty());
    }
}

TEST(ClipboardTransfer, EmptySelectionGivesAFourByteBlockThatPastesNothing) {
    Star s;
    const ClipBytes bytes = cliptest::CopyBlock(s.doc);
    EXPECT_EQ(bytes, (ClipBytes{4, 0, 0, 0}));
    s.doc.SetModifiedFlag(false);
    EXPECT_EQ(PasteBlock(s.doc, bytes, Point{}), 0u);
    EXPECT_EQ(s.doc.ItemCount(), 6u);
    EXPECT_FALSE(s.doc.IsModified());
}

// Pasting into the same document twice: each copy lands at the same place, joined to its own
// tables, with identities no other item has.
TEST(ClipboardTransfer, PastingTwiceMakesIndependentCopiesInPlace) {
    Star s;
    s.doc.SelectAll(true);
    const ClipBytes bytes = cliptest::CopyBlock(s.doc);
    const int32_t before = Counters::NextItemId;

    std::set<int32_t> ids;
    for (DiagramItem* item : s.doc.GetItems()) {
        ids.insert(item->id);
    }
    const Point origins[] = {{0, 0}, {0, 0}};
    std::vector<std::vector<DiagramItem*>> copies;
    for (Point origin : origins) {
        s.doc.SelectAll(false);  // as the Paste command does first
        ASSERT_EQ(PasteBlock(s.doc, bytes, origin), 6u);
        copies.push_back(cliptest::Selected(s.doc));
        ASSERT_EQ(copies.back().size(), 6u);
    }
    EXPECT_EQ(s.doc.ItemCount(), 18u);
    for (const auto& copy : copies) {
        int32_t left = INT32_MAX;
        int32_t top = INT32_MAX;
        for (DiagramItem* item : copy) {
            EXPECT_TRUE(ids.insert(item->id).second) << "identity reused: " << item->id;
            EXPECT_GE(item->id, before);
            EXPECT_LT(item->id, Counters::NextItemId);
            EXPECT_EQ(s.doc.FindItemById(item->id), item);
            if (item->TypeCode() != kRelationshipCode) {
                left = std::min(left, item->x);
                top = std::min(top, item->y);
            }
            if (item->TypeCode() == kRelationshipCode) {
                auto* rel = static_cast<Relationship*>(item);
                ASSERT_NE(rel->fromTable, nullptr);
                ASSERT_NE(rel->toTable, nullptr);
                EXPECT_NE(std::find(copy.begin(), copy.end(), rel->fromTable), copy.end());
                EXPECT_NE(std::find(copy.begin(), copy.end(), rel->toTable), copy.end());
            }
        }
        EXPECT_EQ(left, 10);
        EXPECT_EQ(top, 10);
    }
    // Both copies in the same place; the originals untouched and still joined to each other.
    for (size_t i = 0; i < copies[0].size(); ++i) {
        EXPECT_EQ(copies[0][i]->x, copies[1][i]->x);
        EXPECT_EQ(copies[0][i]->y, copies[1][i]->y);
    }
    EXPECT_EQ(s.a->x, 100);
    EXPECT_EQ(s.ab->fromTable, s.a);
    EXPECT_EQ(s.a->outgoing.size(), 1u);
}

// A scrolled view: pasted items keep their arrangement, the relationship's middle and ends move
// with the tables exactly once.
TEST(ClipboardTransfer, PasteKeepsTheArrangementAtAScrolledOrigin) {
    Star s;
    s.ab->selected = true;
    const ClipBytes bytes = cliptest::CopyBlock(s.doc);
    VorlanDoc other;
    ASSERT_EQ(PasteBlock(other, bytes, Point{-160, -120}), 3u);
    auto* rel = static_cast<Relationship*>(other.GetRelationships().at(0));
    Table* a = rel->fromTable;
    Table* b = rel->toTable;
    // Left-most and top-most at 10 inside the visible corner (160, 120).
    EXPECT_EQ(a->x, 170);
    EXPECT_EQ(a->y, 130);
    const int32_t dx = a->x - s.a->x;
    const int32_t dy = a->y - s.a->y;
    EXPECT_EQ(b->x, s.b->x + dx);
    EXPECT_EQ(b->y, s.b->y + dy);
    EXPECT_EQ(rel->midX, s.ab->midX + dx);
    EXPECT_EQ(rel->midY, s.ab->midY + dy);
    EXPECT_EQ(rel->fromPoint, (Point{s.ab->fromPoint.x + dx, s.ab->fromPoint.y + dy}));
    EXPECT_EQ(rel->toPoint, (Point{s.ab->toPoint.x + dx, s.ab->toPoint.y + dy}));
    EXPECT_TRUE(other.IsModified());
}

TEST(ClipboardTransfer, RoundTripKeepsEveryField) {
    Star s;
    s.note->width = 220;
    s.note->height = 70;
    s.note->text = "line one\nline two";
    s.a->height = 66;
    s.a->headerHeight = 19;
    s.note->selected = true;
    s.a->selected = true;
    VorlanDoc other;
    ASSERT_EQ(PasteBlock(other, cliptest::CopyBlock(s.doc), Point{}), 2u);
    auto* a = static_cast<DimensionTable*>(other.GetDimensions().at(0));
    auto* note = static_cast<TextLabel*>(other.GetLabels().at(0));
    EXPECT_EQ(a->name, "A");
    EXPECT_EQ(a->height, 66);
    EXPECT_EQ(a->headerHeight, 19);
    ASSERT_EQ(a->attributes.size(), 2u);
    EXPECT_EQ(a->attributes[1]->name, "x");
    ASSERT_NE(a->primaryKey, nullptr);
    EXPECT_EQ(a->primaryKey, a->attributes[0].get());
    EXPECT_EQ(note->text, "line one\nline two");
    EXPECT_EQ(note->width, 220);
    EXPECT_EQ(note->height, 70);
    EXPECT_EQ(note->x - a->x, s.note->x - s.a->x);
    EXPECT_EQ(other.IndexOf(a), 0);  // back-of-list order kept
}

TEST(ClipboardTransfer, PastedRelationshipEndsFollowTheBlockOnly) {
    // A relationship whose ends name a label, an item not in the block, and itself.
    Bytes b;
    b.Int(0);
    b.Int(6).Int(11).Int(0).Int(0).Int(30).Int(40).Str("L");
    b.Int(5).Int(12).Int(0).Int(0).Int(11).Int(0).Int(0).Int(0).Int(999).Int(0).Int(0).Int(0);
    b.Int(0).Int(0).Int(7);  // an unknown kind is kept as it was stored
    b.Total();
    VorlanDoc doc;
    ASSERT_EQ(PasteBlock(doc, b.data, Point{}), 2u);
    auto* rel = static_cast<Relationship*>(doc.GetRelationships().at(0));
    EXPECT_EQ(rel->fromTable, nullptr);
    EXPECT_EQ(rel->toTable, nullptr);
    EXPECT_EQ(rel->kind, 7);
}

// A block that repeats an identity (a diagram loaded from an odd file can have that) must not
// leave one of two relationships out of its table's lists: deleting the table would leave it
// pointing at freed memory.
// A document from a file may hold the identities the counter hands out next (identities at
// the end of the 32-bit range make it wrap onto them): pasted items take others.
TEST(ClipboardTransfer, PastedItemsNeverTakeAnIdentityTheDocumentHolds) {
    Star source;
    source.doc.SelectAll(true);
    const auto block = cliptest::CopyBlock(source.doc);

    VorlanDoc doc;
    std::vector<std::unique_ptr<TextLabel>> labels(8);
    for (auto& label : labels) {
        label = std::make_unique<TextLabel>();
    }
    // Given the identities the next items would get, as such a file gives them.
    std::vector<DiagramItem*> held;
    for (size_t i = 0; i < labels.size(); ++i) {
        labels[i]->id = WrapAdd(Counters::NextItemId, int64_t(i));
        held.push_back(doc.Add(std::move(labels[i])));
    }
    ASSERT_EQ(PasteBlock(doc, block, Point{}), 6u);
    std::set<int32_t> ids;
    for (DiagramItem* item : doc.GetItems()) {
        EXPECT_TRUE(ids.insert(item->id).second) << item->id;
    }
    for (DiagramItem* item : held) {
        EXPECT_EQ(doc.FindItemById(item->id), item);
    }
}

TEST(ClipboardTransfer, RepeatedIdentitiesStayDistinctAfterPaste) {
    auto table = [](Bytes& b, int32_t id, int32_t x) {
        b.Int(3).Int(id).Int(x).Int(0).Int(40).Int(18).Str("T").Int(0).Int(0);
    };
    auto rel = [](Bytes& b, int32_t id, int32_t from, int32_t to) {
        b.Int(5).Int(id).Int(0).Int(0).Int(from).Int(0).Int(0).Int(1).Int(to).Int(0).Int(0);
        b.Int(0).Int(0).Int(0).Int(0);
    };
    Bytes b;
    b.Int(0);
    rel(b, 50, 1, 2);
    rel(b, 50, 1, 2);
    table(b, 1, 0);
    table(b, 2, 200);
    table(b, 2, 400);  // a second table 2: links go to the first one
    b.Total();

    VorlanDoc doc;
    ASSERT_EQ(PasteBlock(doc, b.data, Point{}), 5u);
    std::set<int32_t> ids;
    for (DiagramItem* item : doc.GetItems()) {
        EXPECT_TRUE(ids.insert(item->id).second);
    }
    auto tables = doc.GetTables();
    auto* first = static_cast<Table*>(tables[0]);
    auto* second = static_cast<Table*>(tables[1]);
    EXPECT_EQ(first->outgoing.size(), 2u);
    EXPECT_EQ(second->incoming.size(), 2u);
    EXPECT_TRUE(static_cast<Table*>(tables[2])->incoming.empty());

    doc.SelectAll(false);
    first->selected = true;
    doc.DeleteSelected();
    EXPECT_EQ(doc.ItemCount(), 2u);
    EXPECT_TRUE(doc.GetRelationships().empty());
    EXPECT_TRUE(second->incoming.empty());
}

TEST(ClipboardTransfer, PlainTextBecomesAnUnselectedLabelAtTheVisibleCorner) {
    struct Case {
        std::string text;
        Point origin;
        std::string expected;
        Point at;
    };
    const Case cases[] = {
        {"abc", {-160, -120}, "abc", {160, 120}},
        {"two\nlines", {0, 0}, "two\nlines", {0, 0}},
        {std::string("cut\0here", 8), {-1, -2}, "cut", {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        VorlanDoc doc;
        DiagramItem* item = PastePlainText(doc, c.text, c.origin);
        ASSERT_EQ(doc.ItemCount(), 1u);
        auto* label = dynamic_cast<TextLabel*>(item);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text, c.expected);
        EXPECT_EQ((Point{label->x, label->y}), c.at);
        EXPECT_FALSE(label->selected);
        EXPECT_EQ(label->width, 150);
        EXPECT_EQ(label->height, 150);
        EXPECT_TRUE(doc.IsModified());
    }
}

TEST(ClipboardTransfer, PasteOriginStartsFromItsStartValue) {
    // Only relationships: the origin stays at the start value minus the margin.
    Bytes b;
    b.Int(0).Int(5).Int(1);
    for (int i = 0; i < 13; ++i) {
        b.Int(0);
    }
    b.Total();
    VorlanDoc doc;
    BlockPaste paste{doc, Point{}};
    paste.ReadRecords(b.data);
    ASSERT_EQ(paste.PastedCount(), 1u);
    paste.ComputePasteOrigin();
    EXPECT_EQ(paste.pasteLeft, 9999989);
    EXPECT_EQ(paste.pasteTop, 9999989);
    EXPECT_EQ(paste.FindPasted(1), paste.PastedAt(0));
    EXPECT_EQ(paste.FindPasted(2), nullptr);
}

}  // namespace
}  // namespace vorlan
