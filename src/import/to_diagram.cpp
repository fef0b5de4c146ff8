/*
 * Turns a resolved schema into tables and relationships of a diagram. ImportIntoDocument resolves
 * the foreign keys and classifies the tables, then hands over to ImportWithKinds, which calls
 * BuildDiagram and runs the star layout on the result. BuildDiagram works in passes whose order
 * matters: kinds are corrected, the keys to draw are chosen, tables are made and measured, grid
 * corners are given out, and relationships come last, when the tables at both ends exist. Its
 * vectors kinds, drawn, inherited and tables share one index with Resolution: the table's position
 * in schema.tables.
 */
#include "import/to_diagram.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "import/type_map.h"
#include "layout/star_layout.h"
#include "model/relationship.h"
#include "model/table.h"
#include "model/texts.h"
#include "model/vorlan_doc.h"

namespace vorlan::import {

namespace {

// The editor's row pitch with its normal font: stored so that relationship ends land on the
// table borders before the first painting measures the tables again.
constexpr int32_t kLineHeight = 12;
constexpr int32_t kGapX = 90;
constexpr int32_t kGapY = 60;
// Both the x and the y of the first box.
constexpr int32_t kOrigin = 40;

// The header takes kLineHeight + 6, each row kLineHeight, and 6 more are added at the end: five
// rows give 18 + 60 + 6 = 84. The sum is made in 64 bits and capped, so a very long table cannot
// overflow the result.
int32_t DrawnHeight(size_t rows) {
    const int64_t height = int64_t{kLineHeight} + 6 + int64_t(rows) * kLineHeight + 6;
    return static_cast<int32_t>(std::min<int64_t>(height, INT32_MAX / 4));
}

// A bridge needs two dimensions at its ends; anything else it cannot be.
bool BridgeFits(const TableDef& table, const std::vector<ResolvedKey>& keys,
                const std::vector<TableKind>& kinds) {
    // keys[0] and keys[1] are read only once IsBridgeShape has accepted the table, so that test
    // has to stay first.
    return IsBridgeShape(table, keys) && kinds[keys[0].target] == TableKind::Dimension &&
           kinds[keys[1].target] == TableKind::Dimension;
}

// Diagram names are unique where the table names are; tables sharing a name in different
// schemas are told apart by the schema.
std::vector<std::string> DiagramNames(const Schema& schema) {
    // Counted over the whole schema before naming, so that the first of two equal names is
    // qualified as well as the second. A name used once stays bare.
    std::unordered_map<std::string, size_t> uses;
    for (const TableDef& table : schema.tables) {
        ++uses[table.name];
    }
    std::vector<std::string> names;
    for (const TableDef& table : schema.tables) {
        names.push_back(uses[table.name] > 1 ? QualifiedName(table) : table.name);
    }
    return names;
}

}  // namespace

// Points come back in the order of heights. Five heights give ceil(sqrt(5)) = 3 boxes a row, so
// rows of 3 and 2. If the tallest box of the first row is 84 high, the second row starts at 40 +
// 84 + 60 = 184. No heights give no points.
std::vector<Point> GridPositions(const std::vector<int32_t>& heights) {
    std::vector<Point> positions;
    const size_t perRow =
        std::max<size_t>(1, static_cast<size_t>(std::ceil(std::sqrt(double(heights.size())))));
    int64_t top = kOrigin;
    for (size_t rowStart = 0; rowStart < heights.size(); rowStart += perRow) {
        const size_t rowEnd = std::min(heights.size(), rowStart + perRow);
        int64_t tallest = 0;
        for (size_t i = rowStart; i < rowEnd; ++i) {
            // top runs on in 64 bits and is capped only for the point: in an extremely tall grid
            // the lowest rows share one height instead of wrapping round to a negative one.
            positions.push_back(
                Point{static_cast<int32_t>(kOrigin + int64_t(i - rowStart) * (TableWidth + kGapX)),
                      static_cast<int32_t>(std::min<int64_t>(top, INT32_MAX / 2))});
            tallest = std::max<int64_t>(tallest, heights[i]);
        }
        top += tallest + kGapY;
    }
    return positions;
}

// kinds is a copy for the passes to correct, so the caller's vector stays as it was. keys[t][k] of
// the resolution has to belong to foreignKeys[k] of table t, as both are read with the same index.
BuildSummary BuildDiagram(const Schema& schema, const Resolution& resolution,
                          std::vector<TableKind> kinds, VorlanDoc& document, Report& report) {
    const size_t count = schema.tables.size();
    // Facts are corrected before bridges because BridgeFits asks for two dimensions: a bridge to a
    // referenced fact table fits only after that table has become a dimension.
    for (size_t t = 0; t < count; ++t) {
        if (kinds[t] == TableKind::Fact && resolution.referenced[t]) {
            report.Add(QualifiedName(schema.tables[t]) +
                       " is referenced by other tables: imported as a dimension, not a fact");
            kinds[t] = TableKind::Dimension;
        }
    }
    for (size_t t = 0; t < count; ++t) {
        // A bridge gets no box of its own, so a relationship to it would have no table to end at.
        if (kinds[t] == TableKind::Bridge && resolution.referenced[t]) {
            report.Add(QualifiedName(schema.tables[t]) +
                       " is referenced by other tables: imported as a dimension, not a bridge");
            kinds[t] = TableKind::Dimension;
        } else if (kinds[t] == TableKind::Bridge &&
                   !BridgeFits(schema.tables[t], resolution.keys[t], kinds)) {
            report.Add(QualifiedName(schema.tables[t]) +
                       " does not pair two dimensions: imported as a dimension, not a bridge");
            kinds[t] = TableKind::Dimension;
        }
    }

    // Which keys become relationships: a key link from a table to a dimension.
    std::vector<std::vector<bool>> drawn(count);
    // Drawn keys per table. Their columns get no attribute but still take up a row in the table's
    // height.
    std::vector<size_t> inherited(count, 0);
    for (size_t t = 0; t < count; ++t) {
        const TableDef& table = schema.tables[t];
        for (size_t k = 0; k < resolution.keys[t].size(); ++k) {
            const ResolvedKey& key = resolution.keys[t][k];
            // The keys of a bridge are left out here, since the two together become a single
            // many-to-many relationship in the last pass.
            bool draw = key.keyLink && kinds[t] != TableKind::Bridge &&
                        kinds[key.target] == TableKind::Dimension;
            // A dimension's own key column stays its attribute, or the key would be lost.
            const std::string& column = table.foreignKeys[k].columns.front();
            if (draw && kinds[t] == TableKind::Dimension && table.primaryKey.size() == 1 &&
                table.primaryKey[0] == column) {
                report.Add(FillIn(Tr("vorlan::Import",
                                     "%1 (%2) is both its primary key and a foreign "
                                     "key: kept as a column"),
                                  {QualifiedName(table), column}));
                draw = false;
            }
            drawn[t].push_back(draw);
            if (draw) {
                ++inherited[t];
            }
        }
    }

    // Types outside the portable set, reported once each.
    struct Unmapped {
        size_t count = 0;
        std::string first;
    };
    // Keyed by the type as the source spells it, so spellings that differ only in case are
    // reported apart. The report waits until the tables are built, when the counts are final.
    std::map<std::string, Unmapped> unmapped;
    BuildSummary summary;
    const std::vector<std::string> names = DiagramNames(schema);
    // An entry stays null for a bridge. heights and placed hold only tables with a box: for a
    // fact, a bridge and a dimension, placed is {0, 2}, and the second corner goes to table 2.
    std::vector<Table*> tables(count, nullptr);
    std::vector<int32_t> heights;
    std::vector<size_t> placed;
    for (size_t t = 0; t < count; ++t) {
        if (kinds[t] == TableKind::Bridge) {
            ++summary.bridges;
            continue;
        }
        const TableDef& def = schema.tables[t];
        std::set<std::string> linkColumns;
        for (size_t k = 0; k < def.foreignKeys.size(); ++k) {
            if (drawn[t][k]) {
                linkColumns.insert(def.foreignKeys[k].columns.front());
            }
        }
        std::unique_ptr<Table> table;
        // Keeps the derived type at hand for setting the primary key after ownership has moved
        // into table. Null for a fact.
        DimensionTable* dimension = nullptr;
        if (kinds[t] == TableKind::Fact) {
            table = std::make_unique<FactTable>();
            ++summary.facts;
            if (!def.primaryKey.empty()) {
                report.Add(QualifiedName(def) +
                           ": the primary key of a fact table is not kept in the diagram");
            }
        } else {
            auto made = std::make_unique<DimensionTable>();
            dimension = made.get();
            table = std::move(made);
            ++summary.dimensions;
        }
        table->name = names[t];
        table->description = def.comment;
        for (const Column& column : def.columns) {
            if (linkColumns.count(column.name) != 0) {
                continue;
            }
            auto attribute = std::make_unique<Attribute>(column.name);
            // An unmapped type costs the column only its type: the attribute is still added below.
            // A column declared without a type counts as mapped and is not reported.
            if (!MapImportedType(column.type, attribute->type)) {
                Unmapped& seen = unmapped[column.type];
                if (seen.count++ == 0) {
                    seen.first = QualifiedName(def) + "." + column.name;
                }
            }
            attribute->notNull = column.notNull;
            attribute->description = column.comment;
            table->AddAttribute(std::move(attribute));
        }
        if (dimension != nullptr && def.primaryKey.size() == 1) {
            // The lookup needs the attributes added above. It can find the key column because the
            // pass over the keys never draws a key on a dimension's single primary key column.
            dimension->primaryKey = dimension->FindAttribute(def.primaryKey[0]);
        } else if (dimension != nullptr && def.primaryKey.size() > 1) {
            std::string columns;
            for (const std::string& name : def.primaryKey) {
                columns += columns.empty() ? name : ", " + name;
            }
            report.Add(FillIn(
                Tr("vorlan::Import", "%1: composite primary key (%2) kept as plain attributes"),
                {QualifiedName(def), columns}));
        }
        // A table of five columns, two of them drawn keys, has three attributes and still five
        // rows: 84 high.
        table->height = DrawnHeight(table->GetAttributes().size() + inherited[t]);
        table->headerHeight = kLineHeight + 6;
        heights.push_back(table->height);
        placed.push_back(t);
        // Ownership goes to the document here, leaving table empty; later passes reach it through
        // tables[t].
        tables[t] = document.Add(std::move(table));
    }

    for (const auto& [raw, seen] : unmapped) {
        report.Add(FillIn(seen.count == 1 ? Tr("vorlan::Import",
                                               "type \"%1\" is not in the portable type set: %2 "
                                               "column (first %3) left without a type")
                                          : Tr("vorlan::Import",
                                               "type \"%1\" is not in the portable type set: %2 "
                                               "columns (first %3) left without a type"),
                          {raw, std::to_string(seen.count), seen.first}));
    }

    // Corners need all heights at once, since each row starts below the tallest box of the row
    // before.
    const std::vector<Point> corners = GridPositions(heights);
    for (size_t i = 0; i < placed.size(); ++i) {
        tables[placed[i]]->x = corners[i].x;
        tables[placed[i]]->y = corners[i].y;
    }

    // A pass of its own, because a key may reference a table that comes later in the schema.
    for (size_t t = 0; t < count; ++t) {
        const auto& keys = resolution.keys[t];
        if (kinds[t] == TableKind::Bridge) {
            // The first column leads: catalogs list a table's keys in differing orders (SQLite
            // newest first), its columns in the order they were written.
            const TableDef& bridge = schema.tables[t];
            // With columns (student, course) and the course key listed first, swapped is true and
            // keys[1], the student key, supplies the first table. Both targets are dimensions, as
            // BridgeFits required, so neither pointer is null.
            const bool swapped = bridge.foreignKeys[0].columns[0] != bridge.columns[0].name;
            CreateRelationship(document, *tables[keys[swapped ? 1 : 0].target],
                               *tables[keys[swapped ? 0 : 1].target], RelationshipKind::ManyToMany);
            ++summary.relationships;
            continue;
        }
        for (size_t k = 0; k < keys.size(); ++k) {
            if (drawn[t][k]) {
                CreateRelationship(document, *tables[keys[k].target], *tables[t],
                                   RelationshipKind::OneToMany);
                // The keys kept back as a dimension's own primary key have a dimension as target,
                // so they do not get a second message here.
                ++summary.relationships;
            } else if (keys[k].keyLink && kinds[keys[k].target] != TableKind::Dimension) {
                report.Add(FillIn(Tr("vorlan::Import",
                                     "%1 (%2) references a table that is not a "
                                     "dimension: kept as a column"),
                                  {QualifiedName(schema.tables[t]),
                                   schema.tables[t].foreignKeys[k].columns.front()}));
            }
        }
    }
    return summary;
}

// The resolution comes first because classifying reads it; its messages therefore lead the report.
BuildSummary ImportIntoDocument(const Schema& schema, VorlanDoc& document, Report& report) {
    const Resolution resolution = ResolveForeignKeys(schema, report);
    return ImportWithKinds(schema, resolution, ClassifyTables(schema, resolution), document,
                           report);
}

BuildSummary ImportWithKinds(const Schema& schema, const Resolution& resolution,
                             const std::vector<TableKind>& kinds, VorlanDoc& document,
                             Report& report) {
    // Taken before BuildDiagram adds anything; afterwards old and new items could not be told
    // apart.
    const size_t before = document.ItemCount();
    const ItemList tablesBefore = document.GetTables();
    const std::unordered_set<const DiagramItem*> existing(tablesBefore.begin(), tablesBefore.end());
    const BuildSummary summary = BuildDiagram(schema, resolution, kinds, document, report);
    if (before == 0) {
        ApplyLayoutPlan(document, PlanStarLayout(document, LayoutScope::WholeDiagram));
    } else {
        // Into a diagram with items of its own: only the new tables move, and they stay
        // selected for the user to move on.
        document.SelectAll(false);
        // Deselecting everything first also clears items that are not tables, which this loop does
        // not visit. The selection is what limits the layout to the new tables.
        for (DiagramItem* item : document.GetTables()) {
            item->selected = existing.count(item) == 0;
        }
        ApplyLayoutPlan(document, PlanStarLayout(document, LayoutScope::Selection));
    }
    // Counts after colons read right for one as for many.
    report.Add(FillIn(Tr("vorlan::Import",
                         "imported fact tables: %1, dimension tables: %2, bridge tables made "
                         "many-to-many relationships: %3, relationships: %4"),
                      {std::to_string(summary.facts), std::to_string(summary.dimensions),
                       std::to_string(summary.bridges), std::to_string(summary.relationships)}));
    return summary;
}

}  // namespace vorlan::import
