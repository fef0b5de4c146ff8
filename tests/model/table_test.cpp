#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "model_test_support.h"

namespace vorlan {
namespace {

using test::AddTable;

TEST(TableNames, DefaultNamesFollowTheSharedCounters) {
    const int32_t dims = Counters::DimensionCounter;
    const int32_t facts = Counters::FactCounter;
    const int32_t attrs = Counters::AttributeCounter;
    const int32_t ids = Counters::NextItemId;

    DimensionTable d;
    FactTable f;
    EXPECT_EQ(d.name, "Dimension" + std::to_string(dims + 1));
    EXPECT_EQ(f.name, "Fact" + std::to_string(facts + 1));
    EXPECT_EQ(d.id, ids);
    EXPECT_EQ(f.id, ids + 1);
    EXPECT_EQ(Counters::NextItemId, ids + 2);
    EXPECT_EQ(d.TypeCode(), 3);
    EXPECT_EQ(f.TypeCode(), 4);
    EXPECT_EQ(d.primaryKey, nullptr);
    EXPECT_EQ(d.x, 100);
    EXPECT_EQ(d.y, 10);

    // One attribute count for every table; a named attribute uses up a number too.
    Attribute first;
    Attribute named("Key");
    Attribute third;
    EXPECT_EQ(first.name, "Attribute" + std::to_string(attrs + 1));
    EXPECT_EQ(named.name, "Key");
    EXPECT_EQ(third.name, "Attribute" + std::to_string(attrs + 3));
    d.AddAttributeNamed("x");
    f.AddAttribute(std::make_unique<Attribute>());
    EXPECT_EQ(f.attributes.back()->name, "Attribute" + std::to_string(attrs + 5));
}

TEST(TableGeometry, HitTestSelectAndBoundsEdges) {
    DimensionTable t;
    t.x = 100;
    t.y = 50;
    t.height = 40;
    struct Case {
        Point p;
        bool hit;
    };
    for (const Case& c : {Case{{100, 50}, true}, Case{{209, 89}, true}, Case{{210, 60}, false},
                          Case{{150, 90}, false}, Case{{99, 60}, false}, Case{{150, 49}, false}}) {
        EXPECT_EQ(t.HitTest(c.p), c.hit) << c.p.x << "," << c.p.y;
    }

    // Edges exactly on the table do not select it; one unit more on each side does.
    t.SelectIfInside(Rect{100, 49, 211, 91});
    t.SelectIfInside(Rect{99, 50, 211, 91});
    t.SelectIfInside(Rect{99, 49, 210, 91});
    t.SelectIfInside(Rect{99, 49, 211, 90});
    EXPECT_FALSE(t.selected);
    t.SelectIfInside(Rect{99, 49, 211, 91});
    EXPECT_TRUE(t.selected);
    t.SelectIfInside(Rect{0, 0, 1, 1});
    EXPECT_TRUE(t.selected);  // never cleared by a rectangle

    Rect bounds{150, 60, 160, 70};
    t.AddToBounds(bounds);
    EXPECT_EQ(bounds, (Rect{100, 50, 210, 90}));
    Rect wide{0, 0, 1000, 1000};
    t.AddToBounds(wide);
    EXPECT_EQ(wide, (Rect{0, 0, 1000, 1000}));
}

TEST(TableGeometry, UndrawnTableIsNeverHitAndSelectedByItsTopEdgeOnly) {
    FactTable t;
    t.x = 10;
    t.y = 10;
    EXPECT_FALSE(t.HitTest(Point{10, 10}));
    t.SelectIfInside(Rect{0, 0, 200, 11});
    EXPECT_TRUE(t.selected);
}

TEST(TableGeometry, ExtremeStoredPositionsDoNotOverflow) {
    DimensionTable t;
    t.x = INT32_MAX - 5;
    t.y = INT32_MAX - 5;
    t.height = INT32_MAX;
    EXPECT_TRUE(t.HitTest(Point{INT32_MAX, INT32_MAX}));
    Rect bounds{0, 0, 0, 0};
    t.AddToBounds(bounds);
    EXPECT_EQ(bounds.right, INT32_MAX);
    t.MoveBy(10, 10);  // wraps as a 32-bit position would
    EXPECT_EQ(t.x, INT32_MIN + 4);
}

TEST(TableAttributes, AddFindAndRemove) {
    VorlanDoc doc;
    auto* t = AddTable<FactTable>(doc, 0, 0);
    doc.SetModifiedFlag(false);
    t->AddAttributeNamed("a");
    EXPECT_TRUE(doc.IsModified());
    t->AddAttributeNamed("b");
    t->AddAttributeNamed("a");
    const Attribute* firstA = t->attributes[0].get();
    const Attribute* secondA = t->attributes[2].get();
    EXPECT_EQ(t->FindAttribute("a"), firstA);
    EXPECT_EQ(t->FindAttribute("A"), nullptr);  // case-sensitive
    EXPECT_EQ(t->FindAttribute("a "), nullptr);

    // Removing the second "a" takes out the first.
    doc.SetModifiedFlag(false);
    t->RemoveAttribute(secondA);
    ASSERT_EQ(t->attributes.size(), 2u);
    EXPECT_EQ(t->attributes[0]->name, "b");
    EXPECT_EQ(t->attributes[1].get(), secondA);
    EXPECT_TRUE(doc.IsModified());

    Attribute missing("zzz");
    doc.SetModifiedFlag(false);
    t->RemoveAttribute(&missing);
    EXPECT_EQ(t->attributes.size(), 2u);
    EXPECT_FALSE(doc.IsModified());

    t->DeleteAllAttributes();
    EXPECT_TRUE(t->attributes.empty());
    doc.SetModifiedFlag(false);
    t->DeleteAllAttributes();
    EXPECT_TRUE(doc.IsModified());  // even when the list was empty
}

TEST(TableAttributes, RemovedPrimaryKeyStaysValidWhileReferenced) {
    // Two attributes named "id"; the second is the key. Removing the key by name takes out
    // the first; removing again takes out the key itself, which must stay readable.
    auto d = std::make_unique<DimensionTable>();
    d->AddAttributeNamed("id");
    d->AddAttributeNamed("id");
    d->AddAttributeNamed("name");
    Attribute* key = d->attributes[1].get();
    d->primaryKey = key;

    d->RemoveAttribute(key);
    EXPECT_EQ(d->attributes.size(), 2u);
    EXPECT_EQ(d->attributes[0].get(), key);
    EXPECT_EQ(d->RetiredCount(), 0u);

    d->RemoveAttribute(key);
    EXPECT_EQ(d->attributes.size(), 1u);
    EXPECT_EQ(d->RetiredCount(), 1u);
    ASSERT_EQ(d->primaryKey, key);
    EXPECT_EQ(d->primaryKey->name, "id");  // ASan reports a use after free here if released
    d->primaryKey->name = "renamed";       // dialogs write through it too

    // A dialog reassigns the key directly; the retired one is released at the next removal.
    d->primaryKey = d->attributes[0].get();
    d->AddAttributeNamed("extra");
    d->RemoveAttribute(d->attributes[1].get());
    EXPECT_EQ(d->RetiredCount(), 0u);
    EXPECT_EQ(d->primaryKey->name, "name");

    // Emptying the list keeps the key alive too.
    d->DeleteAllAttributes();
    EXPECT_EQ(d->RetiredCount(), 1u);
    EXPECT_EQ(d->primaryKey->name, "name");
    d->primaryKey = nullptr;
    d->DeleteAllAttributes();
    EXPECT_EQ(d->RetiredCount(), 0u);

    // Destroying a table with a retired key releases it (LeakSanitizer checks).
    d->AddAttributeNamed("k");
    d->primaryKey = d->attributes[0].get();
    d->RemoveAttribute(d->primaryKey);
    EXPECT_EQ(d->RetiredCount(), 1u);
    d.reset();
}

TEST(TableRelationshipLists, AddRemoveAndHas) {
    VorlanDoc doc;
    auto* t = AddTable<DimensionTable>(doc, 0, 0);
    Relationship r1;
    Relationship r2;
    doc.SetModifiedFlag(false);
    t->AddOutgoing(nullptr);
    EXPECT_FALSE(doc.IsModified());
    t->AddOutgoing(&r1);
    EXPECT_TRUE(doc.IsModified());
    t->AddOutgoing(&r2);

    // A relationship already there (by identity) changes neither the list nor the flag.
    doc.SetModifiedFlag(false);
    t->AddOutgoing(&r1);
    Relationship twin;
    twin.id = r1.id;
    t->AddOutgoing(&twin);
    EXPECT_EQ(t->outgoing, (RelationshipList{&r1, &r2}));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(t->HasOutgoing(r2.id));
    EXPECT_FALSE(t->HasIncoming(r2.id));

    t->RemoveOutgoing(twin.id + 1000);
    EXPECT_FALSE(doc.IsModified());
    t->RemoveOutgoing(r1.id);
    EXPECT_EQ(t->outgoing, (RelationshipList{&r2}));
    EXPECT_TRUE(doc.IsModified());

    t->AddIncoming(&r1);
    EXPECT_TRUE(t->HasIncoming(r1.id));
    t->RemoveIncoming(r1.id);
    EXPECT_TRUE(t->incoming.empty());
    t->outgoing.clear();
}

TEST(TableRelationshipLists, StayRightWhenChangedDirectly) {
    // The lists are plain fields; the quick "already there" test must follow changes made
    // to them directly.
    FactTable t;
    Relationship r1;
    Relationship r2;
    t.AddIncoming(&r1);
    t.incoming.clear();
    EXPECT_FALSE(t.HasIncoming(r1.id));
    t.AddIncoming(&r1);
    EXPECT_EQ(t.incoming, (RelationshipList{&r1}));
    t.incoming.push_back(&r2);
    EXPECT_TRUE(t.HasIncoming(r2.id));
    t.AddIncoming(&r2);
    EXPECT_EQ(t.incoming.size(), 2u);

    // Dropping goes by the object: a twin with the same identity stays listed.
    Relationship twin;
    twin.id = r1.id;
    t.incoming.push_back(&twin);
    t.DropIncoming(&r1);
    EXPECT_EQ(t.incoming, (RelationshipList{&r2, &twin}));
    EXPECT_TRUE(t.HasIncoming(r1.id));
    t.DropIncoming(&twin);
    EXPECT_FALSE(t.HasIncoming(r1.id));
    t.RemoveIncoming(r2.id);
    EXPECT_TRUE(t.incoming.empty());
}

TEST(TableRelationshipLists, LongFanInStaysConsistent) {
    VorlanDoc doc;
    auto* hub = AddTable<FactTable>(doc, 0, 0);
    std::vector<Relationship*> rels;
    for (int i = 0; i < 3000; ++i) {
        auto* d = AddTable<DimensionTable>(doc, 200, 0);
        rels.push_back(CreateRelationship(doc, *d, *hub, RelationshipKind::OneToMany));
    }
    EXPECT_EQ(hub->incoming.size(), rels.size());
    for (Relationship* r : rels) {
        ASSERT_TRUE(hub->HasIncoming(r->id));
    }
    rels[10]->SetToTable(nullptr);
    EXPECT_FALSE(hub->HasIncoming(rels[10]->id));
    EXPECT_EQ(hub->incoming.size(), rels.size() - 1);
    rels[10]->SetToTable(hub);
    EXPECT_EQ(hub->incoming.back(), rels[10]);
}

TEST(TableRelationshipLists, ListsGrowingAndShrinkingPastTheCountedLengthStayRight) {
    // Short lists are searched directly and long ones counted; random changes that take a
    // list back and forth between the two, also behind its back, must never confuse the
    // "already there" test. Every third relationship shares an identity with another.
    std::vector<std::unique_ptr<Relationship>> pool;
    for (int i = 0; i < 60; ++i) {
        pool.push_back(std::make_unique<Relationship>());
        if (i % 3 == 2) {
            pool.back()->id = pool[size_t(i - 1)]->id;
        }
    }
    std::mt19937 random(11);
    FactTable t;
    for (int step = 0; step < 20000; ++step) {
        Relationship* r = pool[random() % pool.size()].get();
        const bool idListed = std::any_of(t.outgoing.begin(), t.outgoing.end(),
                                          [&](const Relationship* x) { return x->id == r->id; });
        const RelationshipList before = t.outgoing;
        switch (random() % 8) {
            case 0:
            case 1:
            case 2: {
                t.AddOutgoing(r);
                RelationshipList expected = before;
                if (!idListed) {
                    expected.push_back(r);
                }
                ASSERT_EQ(t.outgoing, expected);
                break;
            }
            case 3:
                t.RemoveOutgoing(r->id);
                ASSERT_EQ(t.outgoing.size(), before.size() - (idListed ? 1 : 0));
                break;
            case 4:
                t.DropOutgoing(r);
                ASSERT_EQ(t.outgoing.size(),
                          before.size() - size_t(std::count(before.begin(), before.end(), r)));
                break;
            case 5:
                if (!t.outgoing.empty()) {
                    t.outgoing.erase(t.outgoing.begin() + int(random() % t.outgoing.size()));
                }
                break;
            case 6:
                if (random() % 50 == 0) {
                    t.outgoing.clear();
                }
                break;
            default:
                ASSERT_EQ(t.HasOutgoing(r->id), idListed) << step;
        }
    }
    t.outgoing.clear();
}

TEST(TableMove, MovesTheAttachedEndsInBothDirections) {
    VorlanDoc doc;
    auto* mid = AddTable<DimensionTable>(doc, 300, 0);
    auto* left = AddTable<DimensionTable>(doc, 0, 0);
    auto* right = AddTable<FactTable>(doc, 600, 0);
    auto* in = CreateRelationship(doc, *left, *mid, RelationshipKind::OneToMany);
    auto* out = CreateRelationship(doc, *mid, *right, RelationshipKind::OneToMany);
    const Point inFrom = in->fromPoint, inTo = in->toPoint;
    const Point outFrom = out->fromPoint, outTo = out->toPoint;
    doc.SetModifiedFlag(false);

    mid->MoveBy(7, 9);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(in->fromPoint, inFrom);
    EXPECT_EQ(in->toPoint, (Point{inTo.x + 7, inTo.y + 9}));
    EXPECT_EQ(out->fromPoint, (Point{outFrom.x + 7, outFrom.y + 9}));
    EXPECT_EQ(out->toPoint, outTo);
}

// The inherited "(FK)" rows, by the kinds of the tables and relationships.
TEST(TableInheritedKeys, RowsByKindOfTableAndRelationship) {
    VorlanDoc doc;
    auto* keyed1 = AddTable<DimensionTable>(doc, 0, 0);
    auto* keyed2 = AddTable<DimensionTable>(doc, 0, 200);
    auto* keyless = AddTable<DimensionTable>(doc, 0, 400);
    auto* factFrom = AddTable<FactTable>(doc, 0, 600);
    keyed1->AddAttributeNamed("k1");
    keyed1->primaryKey = keyed1->attributes[0].get();
    keyed2->AddAttributeNamed("k2");
    keyed2->primaryKey = keyed2->attributes[0].get();
    keyless->AddAttributeNamed("nokey");

    auto* dimTo = AddTable<DimensionTable>(doc, 300, 0);
    auto* factTo = AddTable<FactTable>(doc, 300, 300);
    using Keys = std::vector<const Attribute*>;

    // M : N into a dimension adds nothing; into a fact table it does.
    CreateRelationship(doc, *keyed1, *dimTo, RelationshipKind::ManyToMany);
    CreateRelationship(doc, *keyed2, *dimTo, RelationshipKind::ManyToMany);
    CreateRelationship(doc, *keyed1, *factTo, RelationshipKind::ManyToMany);
    CreateRelationship(doc, *keyed2, *factTo, RelationshipKind::ManyToMany);
    EXPECT_TRUE(InheritedKeys(*dimTo).empty());
    EXPECT_EQ(InheritedKeys(*factTo), (Keys{keyed1->primaryKey, keyed2->primaryKey}));

    // No key, or a fact table as From table: no row.
    CreateRelationship(doc, *keyless, *factTo, RelationshipKind::OneToMany);
    CreateRelationship(doc, *factFrom, *dimTo, RelationshipKind::OneToMany);
    EXPECT_EQ(InheritedKeys(*factTo).size(), 2u);
    EXPECT_TRUE(InheritedKeys(*dimTo).empty());

    // 1 : M into a dimension counts; the rows follow the key at once.
    Relationship* oneToMany =
        CreateRelationship(doc, *keyless, *dimTo, RelationshipKind::OneToMany);
    EXPECT_TRUE(InheritedKeys(*dimTo).empty());
    keyless->primaryKey = keyless->attributes[0].get();
    EXPECT_EQ(InheritedKeys(*dimTo), (Keys{keyless->primaryKey}));
    oneToMany->kind = static_cast<int32_t>(RelationshipKind::ManyToMany);
    EXPECT_TRUE(InheritedKeys(*dimTo).empty());

    // Deleting the dimension takes its rows away.
    doc.DeleteItemById(keyed1->id);
    EXPECT_EQ(InheritedKeys(*factTo), (Keys{keyed2->primaryKey, keyless->primaryKey}));
}

}  // namespace
}  // namespace vorlan
