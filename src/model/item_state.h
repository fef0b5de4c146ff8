#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/geometry.h"
#include "model/table.h"

namespace vorlan {

class DiagramItem;

// Where an item stands and how big it is: all a move, a nudge, a drag of a relationship part or
// a label resize changes. Table heights are left out: the layout step derives them.
struct ItemGeometry {
    int32_t x = 0;
    int32_t y = 0;
    // Labels: the box. Relationships: the end points, sides and the middle.
    int32_t width = 0;
    int32_t height = 0;
    Point fromPoint;
    int32_t fromSide = 0;
    Point toPoint;
    int32_t toSide = 0;
    int32_t midX = 0;
    int32_t midY = 0;
    int32_t fromWiden = 0;
    int32_t toWiden = 0;
    friend bool operator==(const ItemGeometry&, const ItemGeometry&) = default;
};

ItemGeometry GeometryOf(const DiagramItem& item);
void ApplyGeometry(DiagramItem& item, const ItemGeometry& geometry);

// Everything of an item that its editing dialog or a rename can change, apart from its place
// in the list and its links: texts, attributes, the primary key, a relationship's kind.
struct ItemContent {
    ItemGeometry geometry;
    std::string text;         // a table's name or a label's text
    std::string description;  // a table's
    std::vector<Attribute> attributes;
    // Attributes taken out of the list that the primary key still holds on to.
    std::vector<Attribute> retired;
    // The primary key: none, or an index into attributes, or into retired.
    enum class KeyIn : int32_t { None, Attributes, Retired };
    KeyIn keyIn = KeyIn::None;
    size_t keyIndex = 0;
    int32_t kind = 0;
    friend bool operator==(const ItemContent&, const ItemContent&) = default;
};

ItemContent ContentOf(const DiagramItem& item);
void ApplyContent(DiagramItem& item, const ItemContent& content);
// Heap bytes a content snapshot holds, for the history's bound.
size_t ContentBytes(const ItemContent& content);

}  // namespace vorlan
