#include <gtest/gtest.h>

#include "model_test_support.h"

namespace vorlan {
namespace {

using test::AddLabel;
using test::AddTable;
using test::Order;
using Items = std::vector<DiagramItem*>;

Relationship* AddBareRelationship(VorlanDoc& doc) {
    return doc.Add(std::make_unique<Relationship>());
}

TEST(DocumentOrder, AddItemPutsRelationshipsInFrontAndOthersBehind) {
    VorlanDoc doc;
    auto* t = AddTable<DimensionTable>(doc, 0, 0);
    auto* r = AddBareRelationship(doc);
    EXPECT_EQ(Order(doc), (Items{r, t}));

    auto* t2 = AddTable<FactTable>(doc, 0, 0);
    EXPECT_EQ(Order(doc), (Items{r, t, t2}));
    auto* r2 = AddBareRelationship(doc);
    EXPECT_EQ(Order(doc), (Items{r2, r, t, t2}));
    auto* l = AddLabel(doc);
    EXPECT_EQ(Order(doc), (Items{r2, r, t, t2, l}));
    EXPECT_EQ(l->owner, &doc);
    EXPECT_TRUE(doc.IsModified());
}

TEST(DocumentOrder, BringToFrontOfATableGoesBeforeEverything) {
    VorlanDoc doc;
    auto* t1 = AddTable<DimensionTable>(doc, 0, 0);
    auto* t2 = AddTable<DimensionTable>(doc, 0, 0);
    auto* r2 = AddBareRelationship(doc);
    auto* r1 = AddBareRelationship(doc);
    ASSERT_EQ(Order(doc), (Items{r1, r2, t1, t2}));
    doc.SetModifiedFlag(false);
    doc.BringToFront(t2);
    EXPECT_EQ(Order(doc), (Items{t2, r1, r2, t1}));
    EXPECT_TRUE(doc.IsModified());
}

TEST(DocumentOrder, BringToFrontOfARelationshipStopsBehindTheLeadingRelationships) {
    {
        // [T1, R1, R2]: the list starts with a table, so R2 goes to index 0.
        VorlanDoc doc;
        auto* t1 = AddTable<DimensionTable>(doc, 0, 0);
        auto* r2 = AddBareRelationship(doc);
        auto* r1 = AddBareRelationship(doc);
        doc.BringToFront(t1);
        ASSERT_EQ(Order(doc), (Items{t1, r1, r2}));
        doc.BringToFront(r2);
        EXPECT_EQ(Order(doc), (Items{r2, t1, r1}));
    }
    {
        // [R1, R2, T1]: R1 goes behind R2, before the first table.
        VorlanDoc doc;
        auto* t1 = AddTable<DimensionTable>(doc, 0, 0);
        auto* r2 = AddBareRelationship(doc);
        auto* r1 = AddBareRelationship(doc);
        ASSERT_EQ(Order(doc), (Items{r1, r2, t1}));
        doc.BringToFront(r1);
        EXPECT_EQ(Order(doc), (Items{r2, r1, t1}));
    }
    {
        // Only relationships: the one brought forward ends up at the back of the run.
        VorlanDoc doc;
        auto* r3 = AddBareRelationship(doc);
        auto* r2 = AddBareRelationship(doc);
        auto* r1 = AddBareRelationship(doc);
        doc.BringToFront(r1);
        EXPECT_EQ(Order(doc), (Items{r2, r3, r1}));
    }
}

TEST(DocumentOrder, SendToBack) {
    VorlanDoc doc;
    auto* t1 = AddTable<DimensionTable>(doc, 0, 0);
    auto* l = AddLabel(doc);
    auto* r = AddBareRelationship(doc);
    doc.SetModifiedFlag(false);

    doc.SendToBack(r);  // relationships never move back
    EXPECT_EQ(Order(doc), (Items{r, t1, l}));
    EXPECT_FALSE(doc.IsModified());

    doc.SendToBack(t1);
    EXPECT_EQ(Order(doc), (Items{r, l, t1}));
    EXPECT_TRUE(doc.IsModified());
}

TEST(DocumentOrder, RestackingAnItemOfAnotherDocumentActsOnTheFirstWithItsIdentity) {
    VorlanDoc doc;
    auto* t1 = AddTable<DimensionTable>(doc, 0, 0);
    auto* t2 = AddTable<DimensionTable>(doc, 0, 0);
    DimensionTable stranger;  // not in the document: identity matches nothing
    doc.SetModifiedFlag(false);
    doc.BringToFront(&stranger);
    doc.SendToBack(&stranger);
    EXPECT_EQ(Order(doc), (Items{t1, t2}));
    EXPECT_FALSE(doc.IsModified());

    stranger.id = t2->id;  // same identity: the document's item moves
    doc.BringToFront(&stranger);
    EXPECT_EQ(Order(doc), (Items{t2, t1}));
}

TEST(DocumentOrder, ManyRestacksKeepOrderAndIndexConsistent) {
    // Repeated insertions behind the same run of relationships exhaust the room between
    // position keys; the order must survive the renumbering.
    VorlanDoc doc;
    std::vector<Relationship*> rels;
    for (int i = 0; i < 5; ++i) {
        rels.push_back(AddBareRelationship(doc));
    }
    auto* t = AddTable<FactTable>(doc, 0, 0);
    doc.BringToFront(t);
    // [T, R4..R0]; bringing R0 forward puts it at index 0 each time as the list starts with
    // a table; then bring the table forward again.
    for (int round = 0; round < 200; ++round) {
        Relationship* r = rels[size_t(round) % rels.size()];
        doc.BringToFront(r);
        ASSERT_EQ(doc.ItemAt(0), r);
        doc.BringToFront(t);
        ASSERT_EQ(doc.ItemAt(0), t);
    }
    // And the pathological case for keys: always inserting at the same middle spot.
    auto* t2 = AddTable<FactTable>(doc, 0, 0);
    for (int round = 0; round < 100; ++round) {
        doc.BringToFront(t2);
        for (Relationship* r : rels) {
            doc.BringToFront(r);  // behind the leading relationships, before t2
        }
    }
    ASSERT_EQ(doc.ItemCount(), 7u);
    for (size_t i = 0; i < doc.ItemCount(); ++i) {
        EXPECT_EQ(doc.IndexOf(doc.ItemAt(i)), int64_t(i));
        EXPECT_EQ(doc.FindItemById(doc.ItemAt(i)->id), doc.ItemAt(i));
    }
    EXPECT_EQ(Order(doc), (Items{rels[0], rels[1], rels[2], rels[3], rels[4], t2, t}));
}

TEST(DocumentFind, FindsByIdentityAndKind) {
    VorlanDoc doc;
    auto* d = AddTable<DimensionTable>(doc, 0, 0);
    auto* f = AddTable<FactTable>(doc, 200, 0);
    auto* l = AddLabel(doc);
    auto* r = CreateRelationship(doc, *d, *f, RelationshipKind::OneToMany);

    EXPECT_EQ(doc.FindItemById(l->id), l);
    EXPECT_EQ(doc.FindTableById(l->id), nullptr);
    EXPECT_EQ(doc.FindTableById(r->id), nullptr);
    EXPECT_EQ(doc.FindTableById(f->id), f);
    EXPECT_EQ(doc.FindItemById(Counters::NextItemId), nullptr);

    EXPECT_EQ(doc.FindRelationship(d->id, f->id), r);
    EXPECT_EQ(doc.FindRelationship(f->id, d->id), nullptr);  // direction matters
    EXPECT_EQ(doc.FindRelationship(d->id, l->id), nullptr);

    EXPECT_EQ(doc.GetTables(), (Items{d, f}));
    EXPECT_EQ(doc.GetFacts(), (Items{f}));
    EXPECT_EQ(doc.GetDimensions(), (Items{d}));
    EXPECT_EQ(doc.GetLabels(), (Items{l}));
    EXPECT_EQ(doc.GetRelationships(), (Items{r}));
}

TEST(DocumentFind, SharedIdentitiesYieldTheFirstInListOrder) {
    // Only odd files produce shared identities; the first in list order must still win,
    // also after restacking, which changes that order.
    VorlanDoc doc;
    auto* a = AddTable<DimensionTable>(doc, 0, 0);
    auto label = std::make_unique<TextLabel>();
    label->id = a->id;
    auto* l = doc.Add(std::move(label));
    auto fact = std::make_unique<FactTable>();
    fact->id = a->id;
    auto* f = doc.Add(std::move(fact));
    ASSERT_EQ(Order(doc), (Items{a, l, f}));

    EXPECT_EQ(doc.FindItemById(a->id), a);
    doc.BringToFront(f);  // acts on the first with that identity, which is a
    EXPECT_EQ(Order(doc), (Items{a, l, f}));
    doc.SendToBack(f);  // again a: [l, f, a]
    EXPECT_EQ(Order(doc), (Items{l, f, a}));
    EXPECT_EQ(doc.FindItemById(a->id), l);
    EXPECT_EQ(doc.FindTableById(a->id), nullptr);  // the first is a label
    doc.SendToBack(l);                             // [f, a, l]
    EXPECT_EQ(doc.FindTableById(a->id), f);

    // Deleting one of them leaves the others findable, in order.
    f->selected = true;
    doc.DeleteSelected();  // [a, l]
    EXPECT_EQ(doc.FindItemById(a->id), a);
    doc.SendToBack(a);  // [l, a]
    EXPECT_EQ(doc.FindItemById(a->id), l);
    l->selected = true;
    doc.DeleteSelected();
    EXPECT_EQ(doc.FindItemById(a->id), a);
    auto again = std::make_unique<TextLabel>();
    again->id = a->id;
    auto* l2 = doc.Add(std::move(again));  // [a, l2]
    doc.BringToFront(l2);                  // acts on a, already in front
    EXPECT_EQ(Order(doc), (Items{a, l2}));

    // Deleting by that identity takes them all.
    const int32_t shared = a->id;
    doc.DeleteItemById(shared);
    EXPECT_EQ(doc.ItemCount(), 0u);
    EXPECT_EQ(doc.FindItemById(shared), nullptr);
}

TEST(DocumentFind, IdentityChangedInPlaceNeverLeavesAStaleEntry) {
    VorlanDoc doc;
    auto* a = AddTable<DimensionTable>(doc, 0, 0);
    auto* b = AddTable<FactTable>(doc, 0, 0);
    const int32_t oldId = a->id;
    const int32_t newId = Counters::NextItemId + 100;
    a->id = newId;
    EXPECT_EQ(doc.FindItemById(oldId), nullptr);
    EXPECT_EQ(doc.FindItemById(newId), a);
    const int32_t bId = b->id;
    b->id = oldId;
    doc.DeleteItemById(newId);
    EXPECT_EQ(doc.FindItemById(newId), nullptr);  // ASan: the entry went with the item
    doc.DeleteItemById(oldId);
    EXPECT_EQ(doc.ItemCount(), 0u);
    EXPECT_EQ(doc.FindItemById(oldId), nullptr);
    EXPECT_EQ(doc.FindItemById(bId), nullptr);
}

TEST(DocumentFind, FindRelationshipWithSharedTableIdentities) {
    // Two tables share an identity; FindRelationship must see relationships of both and
    // answer with the first in list order.
    VorlanDoc doc;
    auto* from1 = AddTable<DimensionTable>(doc, 0, 0);
    auto twin = std::make_unique<DimensionTable>();
    twin->id = from1->id;
    auto* from2 = doc.Add(std::move(twin));
    auto* to = AddTable<FactTable>(doc, 300, 0);
    auto* r1 = CreateRelationship(doc, *from1, *to, RelationshipKind::OneToMany);
    auto* r2 = CreateRelationship(doc, *from2, *to, RelationshipKind::OneToMany);
    ASSERT_EQ(doc.ItemAt(0), r2);
    EXPECT_EQ(doc.FindRelationship(from1->id, to->id), r2);
    doc.BringToFront(r1);  // [r2, r1, ...]: r1 goes behind the leading run
    EXPECT_EQ(doc.FindRelationship(from1->id, to->id), r2);
    doc.DeleteItemById(r2->id);
    EXPECT_EQ(doc.FindRelationship(from1->id, to->id), r1);
}

TEST(DocumentSelection, MoveSelectAndRectSelection) {
    VorlanDoc doc;
    auto* t1 = AddTable<DimensionTable>(doc, 10, 10, 50);
    auto* t2 = AddTable<DimensionTable>(doc, 500, 500, 50);
    doc.SetModifiedFlag(false);
    EXPECT_EQ(doc.MoveSelected(5, 5), 0);
    EXPECT_FALSE(doc.IsModified());

    doc.SelectInRect(Rect{0, 0, 200, 200});
    EXPECT_TRUE(t1->selected);
    EXPECT_FALSE(t2->selected);
    doc.SelectInRect(Rect{400, 400, 700, 700});  // adds, never clears
    EXPECT_TRUE(t1->selected);
    EXPECT_TRUE(t2->selected);

    EXPECT_EQ(doc.MoveSelected(3, -4), 2);
    EXPECT_EQ(t1->x, 13);
    EXPECT_EQ(t2->y, 496);
    EXPECT_TRUE(doc.IsModified());

    doc.SelectAll(false);
    EXPECT_FALSE(t1->selected || t2->selected);
    doc.SelectAll(true);
    EXPECT_TRUE(t1->selected && t2->selected);
}

TEST(DocumentDelete, TableTakesAllItsRelationshipsInBothDirections) {
    VorlanDoc doc;
    auto* d = AddTable<DimensionTable>(doc, 300, 0);
    auto* a = AddTable<DimensionTable>(doc, 0, 0);
    auto* b = AddTable<DimensionTable>(doc, 600, 0);
    auto* f = AddTable<FactTable>(doc, 600, 300);
    auto* out1 = CreateRelationship(doc, *d, *b, RelationshipKind::OneToMany);
    auto* out2 = CreateRelationship(doc, *d, *f, RelationshipKind::OneToMany);
    auto* in = CreateRelationship(doc, *a, *d, RelationshipKind::ManyToMany);
    auto* keep = CreateRelationship(doc, *a, *b, RelationshipKind::OneToMany);
    (void)out1;
    (void)out2;
    (void)in;
    doc.SetModifiedFlag(false);

    doc.DeleteItemById(d->id);
    EXPECT_EQ(Order(doc), (Items{keep, a, b, f}));
    EXPECT_EQ(a->outgoing, (RelationshipList{keep}));
    EXPECT_EQ(b->incoming, (RelationshipList{keep}));
    EXPECT_TRUE(f->incoming.empty());
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(keep->fromTable, a);
    EXPECT_EQ(keep->toTable, b);
}

TEST(DocumentDelete, SelectedRelationshipLeavesItsTables) {
    VorlanDoc doc;
    auto* a = AddTable<DimensionTable>(doc, 0, 0);
    auto* b = AddTable<DimensionTable>(doc, 300, 0);
    auto* r = CreateRelationship(doc, *a, *b, RelationshipKind::OneToMany);
    auto* back = CreateRelationship(doc, *b, *a, RelationshipKind::OneToMany);
    r->selected = true;
    doc.DeleteSelected();
    EXPECT_EQ(Order(doc), (Items{back, a, b}));
    EXPECT_EQ(a->outgoing.size(), 0u);
    EXPECT_EQ(a->incoming, (RelationshipList{back}));
    EXPECT_EQ(b->incoming.size(), 0u);
    EXPECT_EQ(b->outgoing, (RelationshipList{back}));
}

TEST(DocumentDelete, SelectionReachingARelationshipTwice) {
    // The relationship is selected together with both of its tables.
    VorlanDoc doc;
    auto* a = AddTable<DimensionTable>(doc, 0, 0);
    auto* b = AddTable<FactTable>(doc, 300, 0);
    auto* c = AddTable<FactTable>(doc, 300, 300);
    auto* r = CreateRelationship(doc, *a, *b, RelationshipKind::OneToMany);
    auto* other = CreateRelationship(doc, *a, *c, RelationshipKind::OneToMany);
    (void)other;
    doc.SelectAll(true);
    c->selected = false;
    r->selected = true;
    doc.DeleteSelected();
    EXPECT_EQ(Order(doc), (Items{c}));
    EXPECT_TRUE(c->incoming.empty());
}

TEST(DocumentDelete, NothingMatchingChangesNothing) {
    VorlanDoc doc;
    auto* a = AddTable<DimensionTable>(doc, 0, 0);
    doc.SetModifiedFlag(false);
    doc.DeleteSelected();
    doc.DeleteItemById(a->id + 1000);
    EXPECT_EQ(doc.ItemCount(), 1u);
    EXPECT_FALSE(doc.IsModified());
}

TEST(DocumentDelete, ListenerNeverSeesAHalfPurgedList) {
    VorlanDoc doc;
    auto* a = AddTable<DimensionTable>(doc, 0, 0);
    auto* b = AddTable<FactTable>(doc, 300, 0);
    CreateRelationship(doc, *a, *b, RelationshipKind::OneToMany);
    doc.SetModifiedFlag(false);
    size_t seen = 0;
    doc.onModifiedChanged = [&](bool) {
        for (DiagramItem* item : doc.GetItems()) {
            ASSERT_NE(item, nullptr);
            ++seen;
        }
    };
    doc.DeleteItemById(a->id);
    EXPECT_EQ(seen, 3u);  // told once, before anything was destroyed
    EXPECT_EQ(Order(doc), (Items{b}));
}

TEST(DocumentLifetime, DestroyingTheDocumentDoesNotCallItsListener) {
    bool called = false;
    {
        VorlanDoc doc;
        AddTable<DimensionTable>(doc, 0, 0);
        doc.SetModifiedFlag(false);
        doc.onModifiedChanged = [&](bool) { called = true; };
    }
    EXPECT_FALSE(called);
}

TEST(DocumentLifetime, DeletingManyTablesAroundOneHubIsComplete) {
    // A hub fact table with many incoming relationships; deleting every other dimension
    // must leave the hub's list holding exactly the survivors, in their order.
    VorlanDoc doc;
    auto* hub = AddTable<FactTable>(doc, 0, 0);
    std::vector<DimensionTable*> dims;
    std::vector<Relationship*> rels;
    for (int i = 0; i < 200; ++i) {
        dims.push_back(AddTable<DimensionTable>(doc, 200 + i, 0));
        rels.push_back(CreateRelationship(doc, *dims.back(), *hub, RelationshipKind::OneToMany));
    }
    for (size_t i = 0; i < dims.size(); i += 2) {
        dims[i]->selected = true;
    }
    doc.DeleteSelected();
    RelationshipList expected;
    for (size_t i = 1; i < rels.size(); i += 2) {
        expected.push_back(rels[i]);
    }
    EXPECT_EQ(hub->incoming, expected);
    EXPECT_EQ(doc.GetRelationships().size(), 100u);
    EXPECT_EQ(doc.GetDimensions().size(), 100u);
}

}  // namespace
}  // namespace vorlan
