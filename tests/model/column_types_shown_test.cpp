// Showing column types: tables widen to their "Name : type" rows, relationship ends on their
// right sides follow, and hiding the types again gives back exactly the geometry there was.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "model/item_state.h"
#include "model/layout.h"
#include "model/relationship.h"
#include "model/spatial_index.h"
#include "model/table.h"
#include "model/vorlan_doc.h"

namespace vorlan {
namespace {

// Normal text 6 units a byte, bold 8: the bold key row is measured in its own font.
class TestMetrics : public TextMetrics {
  public:
    int32_t RowPitch() const override { return 12; }
    int32_t TextWidth(std::string_view text, bool bold) const override {
        return int32_t(text.size()) * (bold ? 8 : 6);
    }
};

ColumnType Typed(const char* text) {
    return *ParseColumnType(text).type;
}

// A dimension left of a fact and one right of it, both joined to the fact, with a label.
struct TypedStar {
    VorlanDoc doc;
    DimensionTable* customer = nullptr;  // left: its end is on its right side
    DimensionTable* date = nullptr;      // right: its end is on its left side
    FactTable* sales = nullptr;
    Relationship* byCustomer = nullptr;
    Relationship* byDate = nullptr;

    TypedStar() {
        customer = Dimension("Customer", 40, 40, "CustomerKey", "integer");
        customer->AddAttributeNamed("Name");  // no type: shown as its name alone
        date = Dimension("Date", 700, 40, "DateKey", "date");
        auto fact = std::make_unique<FactTable>();
        fact->name = "Sales";
        fact->x = 400;
        fact->y = 60;
        fact->AddAttributeNamed("Amount");
        fact->attributes.back()->type = Typed("decimal(18,4)");
        sales = doc.EditAdd(std::move(fact), "New");
        byCustomer = Join(*customer);
        byDate = Join(*date);
        doc.SetTextMetrics(std::make_shared<TestMetrics>());
        doc.SetModifiedFlag(false);
    }

    DimensionTable* Dimension(const char* name, int32_t x, int32_t y, const char* key,
                              const char* type) {
        auto table = std::make_unique<DimensionTable>();
        table->name = name;
        table->x = x;
        table->y = y;
        table->AddAttributeNamed(key);
        table->attributes.back()->type = Typed(type);
        table->primaryKey = table->attributes.back().get();
        return doc.EditAdd(std::move(table), "New");
    }

    Relationship* Join(Table& from) {
        Relationship* made = nullptr;
        doc.EditAddItems("Connect", [&] {
            made = CreateRelationship(doc, from, *sales, RelationshipKind::OneToMany);
        });
        return made;
    }

    struct Shape {
        std::vector<ItemGeometry> geometry;
        std::vector<int32_t> sizes;  // width and height of every table
        friend bool operator==(const Shape&, const Shape&) = default;
    };
    Shape Now() const {
        Shape shape;
        for (const DiagramItem* item : doc.GetItems()) {
            shape.geometry.push_back(GeometryOf(*item));
            if (item->IsTable()) {
                const auto* table = static_cast<const Table*>(item);
                shape.sizes.push_back(table->width);
                shape.sizes.push_back(table->height);
            }
        }
        return shape;
    }
};

TEST(ColumnTypesShown, TogglingIsNoEditAndHidingGivesBackTheSameGeometry) {
    TypedStar s;
    const TypedStar::Shape plain = s.Now();
    const size_t steps = s.doc.GetHistory().Cursor();
    int told = 0;
    s.doc.AddListener([&](const DocumentChange& change) { told += change.content ? 1 : 0; });

    s.doc.SetShowColumnTypes(true);
    EXPECT_TRUE(s.doc.ShowColumnTypes());
    EXPECT_GT(s.customer->width, TableWidth);
    EXPECT_NE(s.Now(), plain);
    EXPECT_EQ(told, 1) << "the views hear that bounds changed";
    EXPECT_FALSE(s.doc.IsModified());
    EXPECT_EQ(s.doc.GetHistory().Cursor(), steps);
    EXPECT_FALSE(s.doc.CanRedo());

    s.doc.SetShowColumnTypes(false);
    EXPECT_EQ(s.Now(), plain);
    EXPECT_FALSE(s.doc.IsModified());
    EXPECT_EQ(s.doc.GetHistory().Cursor(), steps);
    for (const DiagramItem* table : s.doc.GetTables()) {
        EXPECT_EQ(static_cast<const Table*>(table)->width, TableWidth);
    }
}

TEST(ColumnTypesShown, AWidenedTableCarriesItsRightSideEndsAndItsFrame) {
    TypedStar s;
    const ItemGeometry before = GeometryOf(*s.byCustomer);
    const Point dateEnd = s.byDate->fromPoint;
    const Point salesEnd = s.byCustomer->toPoint;
    s.doc.SetShowColumnTypes(true);

    const Table& c = *s.customer;
    // "CustomerKey : integer (PK)" in bold is the widest text of the customer table.
    const int32_t text = 8 * int32_t(std::string("CustomerKey : integer (PK)").size());
    EXPECT_GE(c.width, text + 2 * TextMargin);
    EXPECT_LT(c.width, text + 2 * TextMargin + SnapStep);
    EXPECT_EQ(c.width % SnapStep, 0) << "right-side ends stay on the snapping grid";
    const int32_t grew = c.width - TableWidth;

    EXPECT_EQ(s.byCustomer->fromPoint, (Point{c.x + c.width + EndStub, before.fromPoint.y}));
    EXPECT_EQ(s.byCustomer->midX, before.midX + grew / 2);
    EXPECT_EQ(s.byCustomer->toPoint, salesEnd) << "the fact's left side did not move";
    EXPECT_EQ(s.byDate->fromPoint, dateEnd) << "an end on a left side stays";

    // Picking, bounds and rubber-band selection cover the wider frame.
    const int32_t mid = c.y + c.height / 2;
    EXPECT_TRUE(c.HitTest(Point{c.x + c.width - 1, mid}));
    EXPECT_FALSE(c.HitTest(Point{c.x + c.width, mid}));
    const ReachBox edge{c.x + c.width - 1, mid, c.x + c.width - 1, mid};
    const ItemList there = s.doc.ItemsMeeting(edge);
    EXPECT_NE(std::find(there.begin(), there.end(), s.customer), there.end())
        << "the document's index knows the wider frame";
    Rect bounds{c.x, c.y, c.x, c.y};
    c.AddToBounds(bounds);
    EXPECT_EQ(bounds.right, c.x + c.width);
    s.doc.SelectInRect(Rect{c.x - 1, c.y - 1, c.x + TableWidth + 1, c.y + c.height + 1});
    EXPECT_FALSE(c.selected) << "a rectangle around the narrow frame no longer holds it";
    s.doc.SelectInRect(Rect{c.x - 1, c.y - 1, c.x + c.width + 1, c.y + c.height + 1});
    EXPECT_TRUE(c.selected);
}

// Geometry recorded while types are shown undoes right after they are hidden, and the other
// way round: the steps keep how far each end was moved out with its geometry.
TEST(ColumnTypesShown, StepsUndoAcrossTheToggle) {
    for (const bool shownDuringEdit : {true, false}) {
        SCOPED_TRACE(shownDuringEdit ? "edited shown" : "edited hidden");
        TypedStar s;
        s.doc.SetShowColumnTypes(shownDuringEdit);
        const TypedStar::Shape start = s.Now();
        // A longer type widens the customer further; then the table moves.
        s.doc.EditItem(s.customer->Handle(), "Attribute", [](DiagramItem& item) {
            static_cast<Table&>(item).attributes[0]->type = Typed("timestamp with time zone");
        });
        s.doc.EditSelect(s.customer->Handle(), true);
        s.doc.EditMoveSelection(20, 10);
        s.doc.SetShowColumnTypes(!shownDuringEdit);
        s.doc.Undo();
        s.doc.Undo();
        s.doc.SetShowColumnTypes(shownDuringEdit);
        EXPECT_EQ(s.Now(), start);
    }
}

// An end dragged onto the right side of a wide table lands on its border, and keeps to the
// border when the table narrows again.
TEST(ColumnTypesShown, EndsDraggedWhileShownFollowTheBorder) {
    TypedStar s;
    s.doc.SetShowColumnTypes(true);
    const Table& d = *s.date;
    s.doc.EditDragPart(s.byDate->Handle(), RelationshipPart::FromEnd,
                       Point{d.x + d.width + 30, d.y + d.height - 12});
    ASSERT_EQ(s.byDate->fromSide, BorderSide::Right);
    EXPECT_EQ(s.byDate->fromPoint.x, d.x + d.width + EndStub);
    s.doc.SetShowColumnTypes(false);
    EXPECT_EQ(s.byDate->fromPoint.x, d.x + TableWidth + EndStub);
}

// Bottom ends stay within the plain width, so they are on the border in both states.
TEST(ColumnTypesShown, BottomEndsStayWhereBothWidthsHaveTheirBorder) {
    TypedStar s;
    s.doc.SetShowColumnTypes(true);
    const Table& c = *s.customer;
    ASSERT_GT(c.width, TableWidth + 40);
    s.doc.EditDragPart(s.byCustomer->Handle(), RelationshipPart::FromEnd,
                       Point{c.x + TableWidth + 20, c.y + c.height + 30});
    ASSERT_EQ(s.byCustomer->fromSide, BorderSide::Bottom);
    const Point shown = s.byCustomer->fromPoint;
    EXPECT_LE(shown.x, c.x + TableWidth - EndMargin);
    s.doc.SetShowColumnTypes(false);
    EXPECT_EQ(s.byCustomer->fromPoint, shown);
}

struct WidthCase {
    const char* name;
    const char* tableName;
    const char* attribute;
    const char* type;  // empty: none
    int32_t widest;    // the widest text the table has, in TestMetrics units
};

TEST(ColumnTypesShown, WidthFitsTheWidestTextWithinItsBounds) {
    const std::string longName(200, 'n');
    const std::vector<WidthCase> cases = {
        {"short rows keep the plain width", "T", "id", "integer", 0},
        {"an untyped row is its name alone", "T", "AVeryLongAttributeNameIndeed", "", 28 * 6},
        {"the type widens", "T", "Amount", "timestamp with time zone", 33 * 6},
        {"the header counts", "ATableNameLongerThanTheWidth", "id", "", 28 * 6},
        {"capped", "T", longName.c_str(), "", 200 * 6},
    };
    const TestMetrics metrics;
    for (const WidthCase& c : cases) {
        SCOPED_TRACE(c.name);
        DimensionTable table;
        table.name = c.tableName;
        table.AddAttributeNamed(c.attribute);
        if (*c.type != '\0') {
            table.attributes.back()->type = Typed(c.type);
        }
        const int32_t width = TypedTableWidth(table, metrics);
        EXPECT_GE(width, TableWidth);
        EXPECT_LE(width, MaxTableWidth);
        EXPECT_EQ(width % SnapStep, 0);
        if (c.widest + 2 * TextMargin <= TableWidth) {
            EXPECT_EQ(width, TableWidth);
        } else if (c.widest + 2 * TextMargin >= MaxTableWidth) {
            EXPECT_EQ(width, MaxTableWidth);
        } else {
            EXPECT_GE(width, c.widest + 2 * TextMargin);
            EXPECT_LT(width, c.widest + 2 * TextMargin + SnapStep);
        }
    }
}

TEST(ColumnTypesShown, RowTextsShowTheTypeOnlyWhereThereIsOne) {
    Attribute typed("Amount");
    typed.type = Typed("numeric(12,2)");
    const Attribute untyped("Note");
    EXPECT_EQ(RowText(typed, true), "Amount : numeric(12,2)");
    EXPECT_EQ(RowText(typed, true, " (FK)"), "Amount : numeric(12,2) (FK)");
    EXPECT_EQ(RowText(typed, false, " (PK)"), "Amount (PK)");
    EXPECT_EQ(RowText(untyped, true), "Note");
}

}  // namespace
}  // namespace vorlan
