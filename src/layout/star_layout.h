#pragma once

#include <vector>

#include "model/relationship.h"

namespace vorlan {

class DiagramItem;
class Table;
class VorlanDoc;

enum class LayoutScope { WholeDiagram, Selection };

struct PlannedPosition {
    DiagramItem* item = nullptr;
    Point position;
};

// A table that had no stored heights gets those the layout estimated for it, so that its
// relationship ends sit where the plan put them before the table is first drawn.
struct PlannedHeights {
    Table* table = nullptr;
    int32_t height = 0;
    int32_t headerHeight = 0;
};

struct PlannedRelationship {
    Relationship* relationship = nullptr;
    EndPlacement ends;
};

// New places for tables, labels and relationships, in document order. Worked out from a
// document without changing it.
struct LayoutPlan {
    std::vector<PlannedPosition> tables;
    std::vector<PlannedPosition> labels;
    std::vector<PlannedHeights> heights;
    std::vector<PlannedRelationship> relationships;
    bool Empty() const { return tables.empty() && labels.empty(); }
};

// The box the layout reckons with for a table: its stored heights when it has been drawn or
// loaded with them, otherwise the heights its rows give at the usual 12-unit line.
TableFrame LayoutFrame(const Table& table);

// Lays the tables out as stars: each fact in the middle of its dimensions, dimensions shared by
// several facts between them, snowflakes outside the dimension they hang on, the stars packed
// in rows; labels move with their nearest table. With LayoutScope::Selection only the selected
// tables and labels move, to a place where they overlap none of the others.
LayoutPlan PlanStarLayout(const VorlanDoc& document, LayoutScope scope);

// Moves the items of the document as planned, as one step "Star Layout" of its history;
// whether anything changed. A plan holds the document's items by address: apply it before
// anything is added to or taken out of the document.
bool ApplyLayoutPlan(VorlanDoc& document, const LayoutPlan& plan);

}  // namespace vorlan
