// Writes the example star schema examples/sales.pmo: a sales fact table with five dimensions.
// Usage: vorlan_make_example OUT.pmo
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "model/relationship.h"
#include "model/table.h"
#include "model/text_label.h"
#include "model/vorlan_doc.h"
#include "persist/document_file.h"

namespace {

using namespace vorlan;

// Arial 12 on screen: rows 12 high, the title band 6 more. Stored so that relationship ends
// land on the table borders before the first painting measures the tables again.
constexpr int32_t LineHeight = 12;

void SetDrawnHeight(Table& table, size_t rows) {
    table.headerHeight = LineHeight + 6;
    table.height = table.headerHeight + static_cast<int32_t>(rows) * LineHeight + 6;
}

DimensionTable* AddDimension(VorlanDoc& doc, const std::string& name, int32_t x, int32_t y,
                             const std::vector<std::string>& attributes) {
    auto* table = doc.Add(std::make_unique<DimensionTable>());
    table->name = name;
    table->x = x;
    table->y = y;
    for (const std::string& attribute : attributes) {
        table->AddAttributeNamed(attribute);
    }
    table->primaryKey = table->FindAttribute(attributes.front());
    SetDrawnHeight(*table, attributes.size());
    return table;
}

}  // namespace

int main(int argc, char** argv) {
    // An option is a request for the usage, not a file to write the example to.
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: %s OUT.pmo\n", argv[0]);
        return 2;
    }
    VorlanDoc doc;

    auto* note = doc.Add(std::make_unique<TextLabel>());
    note->x = 330;
    note->y = 20;
    note->width = 290;
    note->height = 58;
    note->text =
        "Retail sales star schema. One fact row per product sold on a receipt line; "
        "every dimension joins the fact table one-to-many.";

    DimensionTable* date =
        AddDimension(doc, "Date", 120, 110, {"Date Key", "Day", "Month", "Quarter", "Year"});
    DimensionTable* customer =
        AddDimension(doc, "Customer", 720, 110, {"Customer Key", "Name", "City", "Segment"});
    DimensionTable* product = AddDimension(doc, "Product", 120, 370,
                                           {"Product Key", "Product Name", "Category", "Brand"});
    DimensionTable* store =
        AddDimension(doc, "Store", 720, 370, {"Store Key", "Store Name", "Region"});
    DimensionTable* promotion = AddDimension(doc, "Promotion", 560, 500,
                                             {"Promotion Key", "Promotion Name", "Discount Type"});

    auto* sales = doc.Add(std::make_unique<FactTable>());
    sales->name = "Sales";
    sales->x = 420;
    sales->y = 190;
    for (const char* attribute : {"Quantity", "Unit Price", "Discount", "Revenue"}) {
        sales->AddAttributeNamed(attribute);
    }

    // Five inherited keys and four attributes.
    SetDrawnHeight(*sales, 5 + sales->GetAttributes().size());
    // Spread the fact table's ends over its sides so that no two connectors share a point.
    const int32_t upper = sales->y + sales->headerHeight + 30;
    const int32_t lower = sales->y + sales->height - 30;
    const int32_t right = sales->x + TableWidth;
    const int32_t bottom = sales->y + sales->height;
    struct Join {
        DimensionTable* dimension;
        Point factEnd;
    };
    for (const Join& join : {Join{date, {sales->x, upper}}, Join{product, {sales->x, lower}},
                             Join{customer, {right, upper}}, Join{store, {right, lower}},
                             Join{promotion, {sales->x + TableWidth / 2, bottom}}}) {
        Relationship* rel =
            CreateRelationship(doc, *join.dimension, *sales, RelationshipKind::OneToMany);
        rel->DragPart(RelationshipPart::ToEnd, join.factEnd);
        rel->midX = (rel->fromPoint.x + rel->toPoint.x) / 2;
        rel->midY = (rel->fromPoint.y + rel->toPoint.y) / 2;
    }

    doc.SelectAll(false);
    const SaveResult saved = SaveDocumentFile(doc, argv[1]);
    if (!saved.ok) {
        std::fprintf(stderr, "%s\n", saved.message.c_str());
        return 1;
    }
    return 0;
}
