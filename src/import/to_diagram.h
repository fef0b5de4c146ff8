#pragma once

#include <cstddef>
#include <vector>

#include "import/classify.h"
#include "import/schema.h"
#include "model/geometry.h"

namespace vorlan {
class VorlanDoc;
}

namespace vorlan::import {

struct BuildSummary {
    size_t facts = 0;
    size_t dimensions = 0;
    size_t bridges = 0;  // drawn as many-to-many relationships
    size_t relationships = 0;
};

// Adds the imported tables to the document with the given kinds (normally ClassifyTables's,
// possibly changed by the user): a kind that does not fit the table (a bridge that is no
// pairing of two dimensions, a fact other tables reference) is corrected and reported. Key
// links become relationships; every other column becomes an attribute with its name kept.
// Tables are placed in a grid.
BuildSummary BuildDiagram(const Schema& schema, const Resolution& resolution,
                          std::vector<TableKind> kinds, VorlanDoc& document, Report& report);

// Top-left corners for boxes of the diagram's table width and these heights, row by row in a
// near-square grid with room between them for relationships.
std::vector<Point> GridPositions(const std::vector<int32_t>& heights);

// Resolves, classifies and builds in one go, lays the diagram out as stars, and adds a
// one-line summary to the report.
BuildSummary ImportIntoDocument(const Schema& schema, VorlanDoc& document, Report& report);

// As above with the kinds given (the user's choice). Into an empty document the whole diagram
// is laid out; into one with items only the imported tables are, where they overlap none of
// the others, and they are left selected.
BuildSummary ImportWithKinds(const Schema& schema, const Resolution& resolution,
                             const std::vector<TableKind>& kinds, VorlanDoc& document,
                             Report& report);

}  // namespace vorlan::import
