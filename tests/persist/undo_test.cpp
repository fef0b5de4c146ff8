// Undo and Redo over the document's editing interface: each step restores the saved bytes, the
// list order and the selection exactly.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "model/column_type.h"
#include "model/item_state.h"
#include "model/layout.h"
#include "model/relationship.h"
#include "model/table.h"
#include "model/text_label.h"
#include "model/vorlan_doc.h"
#include "persist/clip_block.h"
#include "persist/document_file.h"

namespace vorlan {
namespace {

// Two dimensions with keys, a fact joined to both, a snowflake, and a label: laid out.
struct Star {
    // The pointers below are borrowed from the document. The tests go on using them after a delete
    // or a change of kind, because undo brings back the very same objects.
    VorlanDoc doc;
    DimensionTable* customer = nullptr;
    DimensionTable* region = nullptr;
    DimensionTable* date = nullptr;
    FactTable* sales = nullptr;
    TextLabel* note = nullptr;
    Relationship* byCustomer = nullptr;

    Star() {
        doc.SetTextMetrics(std::make_shared<FixedTextMetrics>(12));
        customer = Dimension("Customer", 40, 40, {"CustomerKey", "Name", "City"});
        customer->description = "who buys";  // carried through every step and its undo
        region = Dimension("Region", 40, 260, {"RegionKey", "Region"});
        date = Dimension("Date", 420, 40, {"DateKey", "Month"});
        auto fact = std::make_unique<FactTable>();
        fact->name = "Sales";
        fact->x = 230;
        fact->y = 160;
        fact->AddAttributeNamed("Amount");
        sales = doc.EditAdd(std::move(fact), "New");
        // Joined first, so this relationship is at the front of the fact's incoming list. A test
        // below checks that undoing a delete puts it back there and not at the end.
        byCustomer = Join(*customer, *sales);
        Join(*date, *sales);
        // Gives Customer a relationship on either side, one in and one out, so deleting or
        // converting it has to deal with both.
        Join(*region, *customer);
        auto label = std::make_unique<TextLabel>();
        label->x = 400;
        label->y = 300;
        label->text = "Sales star\nsecond line";
        note = doc.EditAdd(std::move(label), "New");
        // Building the star has made history steps. Clearing the flag marks the present place as
        // the saved one, so undoing a single later edit must give an unmodified document again.
        doc.SetModifiedFlag(false);
    }

    // The first attribute becomes the key, so the list must not be empty. Names and key are set
    // before EditAdd, which makes the finished table one step.
    DimensionTable* Dimension(const std::string& name, int32_t x, int32_t y,
                              std::vector<std::string> attributes) {
        auto table = std::make_unique<DimensionTable>();
        table->name = name;
        table->x = x;
        table->y = y;
        for (const std::string& a : attributes) {
            table->AddAttributeNamed(a);
        }
        table->primaryKey = table->attributes.front().get();
        return doc.EditAdd(std::move(table), "New");
    }

    // The relationship is created inside the callback so that the history records it as a step.
    // The pointer comes out through the captured variable, since the callback itself returns
    // nothing.
    Relationship* Join(Table& from, Table& to) {
        Relationship* made = nullptr;
        doc.EditAddItems("Connect", [&] {
            made = CreateRelationship(doc, from, to, RelationshipKind::OneToMany);
        });
        return made;
    }

    // Replaces the selection with these items. Selecting makes no history step, which is why
    // operations may start with it and still count as one step.
    void Select(std::initializer_list<DiagramItem*> items) {
        doc.SelectAll(false);
        for (DiagramItem* item : items) {
            doc.EditSelect(item->Handle(), true);
        }
    }
};

// The saved bytes stand for the state of the document. They do not show which objects are in the
// list or what is selected, so the tests compare those separately where they matter.
std::string Bytes(VorlanDoc& doc) {
    return SaveDocumentToBytes(doc);
}

// One change to a new Star. It must alter the saved bytes and make exactly one history step. An
// entry added to the list is picked up by both tests that run through it.
struct Operation {
    const char* name;
    std::function<void(Star&)> run;
};

// Built once, on the first call, and then shared. That works because the lambdas capture nothing
// and reach the document only through the Star passed in.
const std::vector<Operation>& Operations() {
    static const std::vector<Operation> operations = {
        {"move",
         [](Star& s) {
             s.Select({s.customer, s.note});
             s.doc.EditMoveSelection(35, -12);
         }},
        {"nudge",
         [](Star& s) {
             s.Select({s.sales});
             s.doc.EditNudgeSelection(1, 0);
         }},
        {"drag a relationship end",
         [](Star& s) {
             // Lets go 30 below the table's bottom edge, so the end is dropped outside the table
             // and not on it.
             s.doc.EditDragPart(s.byCustomer->Handle(), RelationshipPart::ToEnd,
                                Point{s.sales->x + 30, s.sales->y + s.sales->height + 30});
         }},
        {"drag a relationship middle",
         [](Star& s) {
             s.doc.EditDragPart(s.byCustomer->Handle(), RelationshipPart::Middle,
                                Point{s.byCustomer->midX + 17, s.byCustomer->midY});
         }},
        {"resize a label",
         [](Star& s) {
             // The grip is read from the label and not passed as an argument, so it has to be set
             // before the call.
             s.note->grip = LabelGrip::BottomRight;
             s.doc.EditResizeLabel(s.note->Handle(), 40, 25);
         }},
        {"delete a dimension with its relationships",
         [](Star& s) {
             // Customer has two relationships, to Sales and from Region. Both go with it, so this
             // single step has to bring back three items.
             s.Select({s.customer});
             s.doc.EditDeleteSelection();
         }},
        {"delete everything",
         [](Star& s) {
             // Leaves an empty document, so undo has to rebuild the list and every link from the
             // history alone.
             s.doc.SelectAll(true);
             s.doc.EditDeleteSelection();
         }},
        {"bring to front", [](Star& s) { s.doc.EditBringToFront(s.note->Handle()); }},
        {"send to back", [](Star& s) { s.doc.EditSendToBack(s.customer->Handle()); }},
        {"rename a table", [](Star& s) { s.doc.EditRenameTable(s.date->Handle(), "Calendar"); }},
        {"add an attribute", [](Star& s) { s.doc.EditAddAttribute(s.sales->Handle(), "Qty"); }},
        {"remove the key attribute",
         [](Star& s) {
             s.doc.EditRemoveAttribute(s.customer->Handle(), 0);  // the key keeps its row
         }},
        {"rename an attribute",
         [](Star& s) { s.doc.EditRenameAttribute(s.region->Handle(), 1, "Area"); }},
        {"change the primary key",
         [](Star& s) { s.doc.EditSetPrimaryKey(s.customer->Handle(), size_t{2}); }},
        {"clear the primary key",
         [](Star& s) { s.doc.EditSetPrimaryKey(s.customer->Handle(), std::nullopt); }},
        {"relationship kind",
         [](Star& s) { s.doc.EditSetRelationshipKind(s.byCustomer->Handle(), 1); }},
        {"label text", [](Star& s) { s.doc.EditSetLabelText(s.note->Handle(), "a\nb\nc"); }},
        {"convert a dimension to a fact",
         [](Star& s) { s.doc.EditConvertTable(s.customer->Handle()); }},
        {"convert a fact to a dimension",
         [](Star& s) { s.doc.EditConvertTable(s.sales->Handle()); }},
        {"new table", [](Star& s) { s.doc.EditAdd(std::make_unique<FactTable>(), "New"); }},
        {"connect", [](Star& s) { s.Join(*s.region, *s.sales); }},
        {"paste a copy of the selection",
         [](Star& s) {
             s.Select({s.customer, s.region, s.sales});
             ClipBytes block;
             // ASSERT_TRUE returns from the function it stands in, here the lambda. A failed copy
             // therefore ends this operation but not the test that called it.
             ASSERT_TRUE(CopySelectionBlock(s.doc, block));
             // EditAddItems would make a step of its own. Inside this group it joins the outer
             // one, and the cursor check in the test proves that one step comes out.
             s.doc.BeginEdit("Paste");
             s.doc.SelectAll(false);
             s.doc.EditAddItems("Paste", [&] { PasteBlock(s.doc, block, Point{-30, -30}); });
             s.doc.EndEdit();
         }},
        {"a dialog visit of many changes",
         [](Star& s) {
             // Four different edits in one group, among them the deletion of Date, which takes its
             // relationship along. Undo has to reverse them together as a single step.
             s.doc.BeginEdit("Dimension tables changes");
             s.doc.EditRenameTable(s.customer->Handle(), "Client");
             s.doc.EditAddAttribute(s.customer->Handle(), "Segment");
             s.doc.EditDeleteById(s.date->id);
             s.doc.EditAdd(std::make_unique<DimensionTable>(), "New");
             s.doc.EndEdit();
         }},
    };
    return operations;
}

// Runs each operation on its own Star and goes through undo, redo and undo again. Bytes are
// compared at each stop, and the item list, the selection and the modified flag where they tell
// more.
TEST(Undo, EveryKindOfChangeUndoesAndRedoesToTheSameBytes) {
    for (const Operation& op : Operations()) {
        SCOPED_TRACE(op.name);
        Star s;
        const std::string before = Bytes(s.doc);
        // The list holds pointers, so comparing it after undo demands the same objects in the same
        // order. Equal copies would not pass.
        const auto orderBefore = s.doc.GetItems();
        // The star's own construction is already in the history, so steps are counted from here
        // and not from zero.
        const size_t steps = s.doc.GetHistory().Cursor();
        op.run(s);
        const std::string after = Bytes(s.doc);
        const auto selectionAfter = s.doc.SelectedHandles();
        // An operation that did nothing would make the comparisons after undo and redo pass
        // without testing anything.
        ASSERT_NE(after, before) << "the operation changed nothing";
        EXPECT_EQ(s.doc.GetHistory().Cursor(), steps + 1) << "one step";
        EXPECT_TRUE(s.doc.IsModified());

        s.doc.Undo();
        EXPECT_EQ(Bytes(s.doc), before);
        EXPECT_EQ(s.doc.GetItems(), orderBefore);
        EXPECT_FALSE(s.doc.IsModified());

        s.doc.Redo();
        EXPECT_EQ(Bytes(s.doc), after);
        EXPECT_EQ(s.doc.SelectedHandles(), selectionAfter);
        EXPECT_TRUE(s.doc.IsModified());

        // And back once more: the redone step undoes as the first did.
        s.doc.Undo();
        EXPECT_EQ(Bytes(s.doc), before);
    }
}

// Tables widened for their column types move the ends on their right sides; what is saved
// holds the plain places. Every step taken while the types are shown saves as it would with
// them hidden, and undoes to the very start also after they were hidden in between.
TEST(Undo, StepsTakenWhileColumnTypesAreShownUndoAcrossHidingThem) {
    // Takes the geometry as it is in memory. The bytes cannot show it, since they hold the plain
    // places whether or not the types are displayed.
    auto shape = [](const VorlanDoc& doc) {
        std::vector<ItemGeometry> out;
        for (const DiagramItem* item : doc.GetItems()) {
            out.push_back(GeometryOf(*item));
        }
        return out;
    };
    for (const Operation& op : Operations()) {
        SCOPED_TRACE(op.name);
        Star s;
        s.doc.SetTextMetrics(std::make_shared<FixedTextMetrics>(12, 7));
        // The types are set straight on the attributes, past the editing interface, so they make
        // no step and leave the modified flag alone. Relayout then brings the places up to date.
        // The dereference relies on the text being a type that the parser knows.
        s.customer->attributes[0]->type = *ParseColumnType("bigint").type;
        s.region->attributes[1]->type = *ParseColumnType("varchar(120)").type;
        s.doc.Relayout();
        // Taken after the types are set, because this is the state that undo has to return to.
        const std::string before = Bytes(s.doc);
        const auto plain = shape(s.doc);
        s.doc.SetShowColumnTypes(true);
        // These two checks make sure that showing the types really widens a table and moves
        // something. Without that the test would never cross from one layout to the other.
        ASSERT_GT(s.customer->width, TableWidth);
        ASSERT_NE(shape(s.doc), plain);
        EXPECT_EQ(Bytes(s.doc), before);

        op.run(s);
        const std::string after = Bytes(s.doc);
        // The step was recorded with wide tables and is undone with plain ones. Had it kept the
        // widened places as they were, they would turn up in the bytes or in the shape below.
        s.doc.SetShowColumnTypes(false);
        EXPECT_EQ(Bytes(s.doc), after);
        s.doc.Undo();
        EXPECT_EQ(Bytes(s.doc), before);
        EXPECT_EQ(shape(s.doc), plain);
        EXPECT_FALSE(s.doc.IsModified());

        // The crossing the other way: a step undone while the types are hidden is redone while
        // they are shown.
        s.doc.SetShowColumnTypes(true);
        s.doc.Redo();
        EXPECT_EQ(Bytes(s.doc), after);
    }
}

TEST(Undo, UndoRestoresSelectionAndHandlesComeBackToLife) {
    Star s;
    s.Select({s.customer, s.date});
    // Handles are taken while the items are in the document. They must go dead with the delete and
    // resolve again after the undo, so whoever kept one needs no new one.
    const ItemHandle customer = s.customer->Handle();
    const ItemHandle link = s.byCustomer->Handle();
    s.doc.EditDeleteSelection();
    EXPECT_FALSE(s.doc.IsAlive(customer));
    EXPECT_FALSE(s.doc.IsAlive(link)) << "its relationship went with it";
    EXPECT_EQ(s.doc.UndoName(), "Delete");
    s.doc.Undo();
    ASSERT_TRUE(s.doc.IsAlive(customer));
    EXPECT_EQ(s.doc.Resolve(customer), s.customer) << "the very item, not a copy";
    EXPECT_TRUE(s.doc.IsAlive(link));
    EXPECT_EQ(s.doc.SelectedHandles(), (std::vector<ItemHandle>{customer, s.date->Handle()}));
    // Its links are back in their places in the tables' lists.
    EXPECT_EQ(s.sales->incoming.front(), s.byCustomer);
    EXPECT_EQ(s.byCustomer->fromTable, s.customer);
}

// A change of kind keeps the table's place, identity, name, attributes and relationships; a
// dimension's key goes, and with it the "(FK)" rows it gave.
TEST(Undo, ConvertingATableKeepsWhatItHoldsAndComesBackWhole) {
    Star s;
    const int32_t id = s.customer->id;
    const int64_t index = s.doc.IndexOf(s.customer);
    const size_t salesRows = size_t(DrawnRowCount(*s.sales));
    // The counter is shared by all documents in the process and other tests move it too, so the
    // test compares it with its earlier value and not with a fixed number.
    const int32_t counter = Counters::FactCounter;
    // A table's kind is its class, so converting puts a new object in the old one's place. The
    // caller has to go on with the returned pointer.
    Table* fact = s.doc.EditConvertTable(s.customer->Handle());
    ASSERT_NE(fact, nullptr);
    EXPECT_EQ(fact->TypeCode(), kFactCode);
    EXPECT_EQ(fact->id, id);
    EXPECT_EQ(fact->name, "Customer");
    EXPECT_EQ(fact->description, "who buys");
    EXPECT_EQ(s.doc.IndexOf(fact), index);
    EXPECT_EQ(fact->attributes.size(), 3u);
    EXPECT_EQ(Counters::FactCounter, counter) << "no default name used up";
    // The old object is out of the document yet still exists, held for the undo, so it can be
    // asked for its handle.
    EXPECT_FALSE(s.doc.IsAlive(s.customer->Handle()));
    // The relationships were not made anew. Their ends now point to the new table, and its own
    // lists hold them.
    ASSERT_EQ(fact->outgoing.size(), 1u);
    EXPECT_EQ(fact->outgoing.front()->fromTable, fact);
    ASSERT_EQ(fact->incoming.size(), 1u);  // from Region
    EXPECT_EQ(fact->incoming.front()->toTable, fact);
    // A relationship from a fact hands on no key: Sales lost its Customer Key row.
    EXPECT_EQ(size_t(DrawnRowCount(*s.sales)), salesRows - 1);
    EXPECT_EQ(s.doc.UndoName(), "Convert to Fact Table");

    s.doc.Undo();
    EXPECT_TRUE(s.doc.IsAlive(s.customer->Handle()));
    // The original object is back at its old index, and the relationship's end points to it again.
    EXPECT_EQ(s.doc.ItemAt(size_t(index)), s.customer);
    EXPECT_EQ(s.byCustomer->fromTable, s.customer);
    EXPECT_EQ(s.customer->primaryKey, s.customer->attributes.front().get());
    EXPECT_EQ(size_t(DrawnRowCount(*s.sales)), salesRows);
}

TEST(Undo, DragsAndNudgeRunsMergeIntoOneStep) {
    Star s;
    const size_t base = s.doc.GetHistory().Cursor();
    const std::string start = Bytes(s.doc);
    s.Select({s.sales});
    // A drag from press to release.
    s.doc.BeginEdit("Move");
    // Twenty moves of (3, 1) add up to (60, 20). The group around them makes that one step, so one
    // undo takes back the whole drag.
    for (int i = 0; i < 20; ++i) {
        s.doc.EditMoveSelection(3, 1);
    }
    s.doc.EndEdit();
    EXPECT_EQ(s.doc.GetHistory().Cursor(), base + 1);
    const std::string dragged = Bytes(s.doc);
    // Arrow keys on the same selection fold into one step...
    for (int i = 0; i < 10; ++i) {
        // No group is open here. Nudges of the same selection merge by themselves, so ten of them
        // raise the cursor by just 1.
        s.doc.EditNudgeSelection(0, 1);
    }
    EXPECT_EQ(s.doc.GetHistory().Cursor(), base + 2);
    // ...until the selection changes.
    s.Select({s.date});
    s.doc.EditNudgeSelection(1, 0);
    EXPECT_EQ(s.doc.GetHistory().Cursor(), base + 3);
    // The first undo takes back the nudge of Date, the second the ten nudges of Sales, which
    // leaves the state right after the drag.
    s.doc.Undo();
    s.doc.Undo();
    EXPECT_EQ(Bytes(s.doc), dragged);
    s.doc.Undo();
    EXPECT_EQ(Bytes(s.doc), start);
    // A press and release that moved nothing makes no step.
    s.doc.BeginEdit("Move");
    // The history has three undone steps at this point. An empty step would move the cursor and
    // also cut off those three, which the CanRedo check would catch.
    s.doc.EditMoveSelection(0, 0);
    s.doc.EndEdit();
    EXPECT_EQ(s.doc.GetHistory().Cursor(), base);
    EXPECT_TRUE(s.doc.CanRedo());
}

TEST(Undo, ModifiedFlagFollowsTheSavedState) {
    Star s;
    EXPECT_FALSE(s.doc.IsModified());
    s.doc.EditRenameTable(s.sales->Handle(), "Orders");
    s.doc.EditRenameTable(s.date->Handle(), "Day");
    EXPECT_TRUE(s.doc.IsModified());
    // The saved state is a place in the history, here after the second rename. One undo leaves it
    // and makes the document modified, and one redo returns to it.
    s.doc.SetModifiedFlag(false);  // saved here
    s.doc.Undo();
    EXPECT_TRUE(s.doc.IsModified()) << "undone past the save";
    s.doc.Redo();
    EXPECT_FALSE(s.doc.IsModified()) << "redone back to the save";
    // Nothing merges into the step the file was saved after.
    s.Select({s.sales});
    s.doc.EditNudgeSelection(1, 0);
    s.doc.SetModifiedFlag(false);
    // Same selection and same kind of edit, so this nudge would normally join the last one. If it
    // did, the undo below would jump back past the saved state and the document would count as
    // modified.
    s.doc.EditNudgeSelection(1, 0);
    EXPECT_TRUE(s.doc.IsModified());
    s.doc.Undo();
    EXPECT_FALSE(s.doc.IsModified());
    // A new change after undoing past the save makes the saved state unreachable.
    s.doc.Undo();
    // The undo just before went back past the saved nudge, and this rename throws that nudge out
    // of the redo part. The cursor can reach the same number again, but the state there is another
    // one, so a number alone cannot tell whether the document is saved.
    s.doc.EditRenameTable(s.region->Handle(), "Area");
    s.doc.Undo();
    EXPECT_TRUE(s.doc.IsModified());
}

TEST(Undo, ListenersHearEveryEditAndUndo) {
    Star s;
    int heard = 0;
    int historyChanges = 0;
    // The lambda captures the counters by reference, so the listener must not be called after they
    // are gone.
    const int token = s.doc.AddListener([&](const DocumentChange& change) {
        ++heard;
        historyChanges += change.history ? 1 : 0;
    });
    s.doc.EditRenameTable(s.sales->Handle(), "Orders");
    s.doc.Undo();
    s.doc.Redo();
    // One call each for the edit, the undo and the redo, so a listener that redraws does so once
    // per change.
    EXPECT_EQ(heard, 3);
    EXPECT_EQ(historyChanges, 3);
    s.doc.RemoveListener(token);
    s.doc.Undo();
    // The undo after the removal was a fourth change, and the count stays at 3.
    EXPECT_EQ(heard, 3);
}

TEST(Undo, HistoryIsBoundedAndDropsTheOldestSteps) {
    Star s;
    // Renaming the same table again and again must not merge, or the history would never fill up.
    // The loop makes 50 steps more than fit.
    for (size_t i = 0; i < History::kMaxSteps + 50; ++i) {
        s.doc.EditRenameTable(s.sales->Handle(), "Name " + std::to_string(i));
    }
    EXPECT_EQ(s.doc.GetHistory().Count(), History::kMaxSteps);
    size_t undone = 0;
    while (s.doc.CanUndo()) {
        s.doc.Undo();
        ++undone;
    }
    EXPECT_EQ(undone, History::kMaxSteps);
    // The renames from "Name 0" to "Name 49" have dropped out of the history, along with the steps
    // that built the star. The oldest one left is the rename to "Name 50", and undoing it gives
    // back "Name 49".
    EXPECT_EQ(s.sales->name, "Name 49");
    EXPECT_TRUE(s.doc.IsModified()) << "the saved state is gone from the history";
}

// A long random run of edits, undos and redos; after every step the bytes match the snapshot
// taken when the history was last at that place.
TEST(Undo, RandomRunsOfEditsUndosAndRedosMatchTheirSnapshots) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        // The standard fixes the numbers this generator gives for a seed, and plain remainders
        // keep them the same with any library, so a failing round can be run again.
        std::mt19937 random(seed);
        Star s;
        // Positions in the run are cursor values minus this base. That holds only while no old
        // step is dropped, so the star's steps and up to 300 more must fit into
        // History::kMaxSteps.
        const size_t base = s.doc.GetHistory().Cursor();
        // Entry k holds the bytes at cursor base + k, and entry 0 is the untouched star.
        std::vector<std::string> snapshots{Bytes(s.doc)};
        size_t at = 0;
        size_t made = 0;
        for (int round = 0; round < 300; ++round) {
            const uint32_t roll = random() % 10;
            // Stopping at 0 keeps the run from undoing the star's own construction, for which
            // there are no snapshots. A roll of 0 or 1 at that point falls through to redo if
            // there is one, otherwise to an edit.
            if (roll < 2 && at > 0) {
                s.doc.Undo();
                --at;
            } else if (roll < 3 && s.doc.CanRedo()) {
                s.doc.Redo();
                ++at;
            } else {
                const std::vector<DiagramItem*> items = s.doc.GetItems();
                // A delete can leave nothing to pick from, and the remainder by items.size() below
                // would then divide by zero.
                if (items.empty()) {
                    s.doc.EditAdd(std::make_unique<DimensionTable>(), "New");
                } else {
                    // The item may be a table, a label or a relationship. Many edits below do not
                    // check which, so the run also covers edits that do not suit the item.
                    DiagramItem* item = items[random() % items.size()];
                    s.doc.SelectAll(false);
                    s.doc.EditSelect(item->Handle(), true);
                    const size_t before = s.doc.GetHistory().Cursor();
                    switch (random() % 8) {
                        case 0:
                            // The remainder is 0 to 20, which gives moves from -10 to 10. The cast
                            // comes first because the generator's numbers are unsigned and
                            // subtracting 10 from a small one would wrap around.
                            s.doc.EditMoveSelection(int32_t(random() % 21) - 10, 7);
                            break;
                        case 1:
                            s.doc.EditDeleteSelection();
                            break;
                        case 2:
                            s.doc.EditBringToFront(item->Handle());
                            break;
                        case 3:
                            s.doc.EditAddAttribute(item->Handle(), "A" + std::to_string(round));
                            break;
                        case 4: {
                            ClipBytes block;
                            if (CopySelectionBlock(s.doc, block)) {
                                s.doc.EditAddItems("Paste", [&] {
                                    PasteBlock(s.doc, block, Point{-11, -13});
                                });
                            }
                            break;
                        }
                        case 5: {
                            const std::vector<DiagramItem*> tables = s.doc.GetTables();
                            // A relationship needs two different tables. If the second pick hits
                            // the same table, the round makes no step.
                            if (tables.size() >= 2 && item->IsTable()) {
                                Table* other =
                                    static_cast<Table*>(tables[random() % tables.size()]);
                                if (other != item) {
                                    s.Join(*static_cast<Table*>(item), *other);
                                }
                            }
                            break;
                        }
                        case 6:
                            s.doc.EditConvertTable(item->Handle());
                            break;
                        default:
                            s.doc.EditSetPrimaryKey(item->Handle(), size_t{0});
                            break;
                    }
                    // Bringing the front item to the front, for instance, leaves the cursor where
                    // it was. Then there is nothing to snapshot, and the redo part must stay as it
                    // is.
                    if (s.doc.GetHistory().Cursor() == before) {
                        continue;  // that edit changed nothing
                    }
                }
                ++made;
                // A new edit discards the steps that could be redone, so their snapshots go as
                // well. With at = 5 and nine snapshots, six are kept and the new one becomes
                // number 6.
                snapshots.resize(at + 1);
                snapshots.push_back(Bytes(s.doc));
                // Read from the history and not just counted up. An edit that made two steps would
                // put this beyond the last snapshot, and the assertion below would fail.
                at = s.doc.GetHistory().Cursor() - base;
                ASSERT_EQ(at + 1, snapshots.size());
            }
            ASSERT_EQ(Bytes(s.doc), snapshots[at]) << "round " << round;
        }
        // Guards against a run that passes because nearly all its edits did nothing.
        EXPECT_GT(made, 100u) << "the run should make many steps";
    }
}

}  // namespace
}  // namespace vorlan
