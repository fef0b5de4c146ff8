#include "model/table.h"

#include <algorithm>

#include "model/relationship.h"

namespace vorlan {

Attribute::Attribute() : Attribute(std::string()) {
    name = "Attribute" + std::to_string(Counters::AttributeCounter);
}

Attribute::Attribute(std::string attributeName) : name(std::move(attributeName)) {
    RaiseCounter(Counters::AttributeCounter);
}

Table::Table() : name("Table" + std::to_string(id)) {}

Table::~Table() {
    DeleteAllAttributes();
}

void Table::SelectIfInside(const Rect& rect) {
    if (rect.left < x && rect.top < y && int64_t(x) + TableWidth < rect.right &&
        int64_t(y) + height < rect.bottom) {
        selected = true;
    }
}

void Table::MoveBy(int32_t dx, int32_t dy) {
    MarkModified();
    x = WrapAdd(x, dx);
    y = WrapAdd(y, dy);
    for (Relationship* rel : incoming) {
        rel->OnTableMoved(this, dx, dy);
    }
    for (Relationship* rel : outgoing) {
        rel->OnTableMoved(this, dx, dy);
    }
}

bool Table::HitTest(Point point) const {
    return x <= point.x && point.x < int64_t(x) + TableWidth && y <= point.y &&
           point.y < int64_t(y) + height;
}

void Table::AddToBounds(Rect& rect) const {
    Widen(rect, x, y, ClampToInt32(int64_t(x) + TableWidth), ClampToInt32(int64_t(y) + height));
}

void Table::DrawUnderlay(ItemPainter&) {}

int32_t Table::TypeCode() const {
    return kTableCode;
}

void Table::AddAttribute(std::unique_ptr<Attribute> attribute) {
    if (attribute) {
        attributes.push_back(std::move(attribute));
    }
    MarkModified();
}

void Table::AddAttributeNamed(const std::string& attributeName) {
    attributes.push_back(std::make_unique<Attribute>(attributeName));
    MarkModified();
}

void Table::RemoveAttribute(const Attribute* attribute) {
    if (attribute == nullptr) {
        return;
    }
    const std::string wanted = attribute->name;  // the argument may be the one taken out
    auto it = std::find_if(attributes.begin(), attributes.end(),
                           [&](const auto& a) { return a->name == wanted; });
    if (it == attributes.end()) {
        return;
    }
    std::unique_ptr<Attribute> removed = std::move(*it);
    attributes.erase(it);
    PruneRetired();
    if (RefersTo(removed.get())) {
        retired_.push_back(std::move(removed));
    }
    MarkModified();
}

Attribute* Table::FindAttribute(const std::string& attributeName) const {
    for (const auto& a : attributes) {
        if (a->name == attributeName) {
            return a.get();
        }
    }
    return nullptr;
}

void Table::DeleteAllAttributes() {
    // A primary key must not dangle: it keeps its storage until the table goes. While the
    // table is being destroyed nothing refers to its attributes any more.
    PruneRetired();
    for (auto& a : attributes) {
        if (RefersTo(a.get())) {
            retired_.push_back(std::move(a));
        }
    }
    attributes.clear();
    MarkModified();
}

void Table::PruneRetired() {
    // Retired attributes stay alive only while the table still refers to them; the primary
    // key may have been reassigned directly since they were retired.
    std::erase_if(retired_, [&](const auto& a) { return !RefersTo(a.get()); });
}

namespace {

bool Contains(const RelationshipList& list, int32_t relId) {
    return std::any_of(list.begin(), list.end(),
                       [&](const Relationship* r) { return r->id == relId; });
}

bool RemoveFirst(RelationshipList& list, int32_t relId) {
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const Relationship* r) { return r->id == relId; });
    if (it == list.end()) {
        return false;
    }
    list.erase(it);
    return true;
}

}  // namespace

void Table::AddOutgoing(Relationship* rel) {
    if (rel != nullptr && !Contains(outgoing, rel->id)) {
        outgoing.push_back(rel);
        MarkModified();
    }
}

void Table::RemoveOutgoing(int32_t relId) {
    if (RemoveFirst(outgoing, relId)) {
        MarkModified();
    }
}

bool Table::HasOutgoing(int32_t relId) const {
    return Contains(outgoing, relId);
}

void Table::AddIncoming(Relationship* rel) {
    if (rel != nullptr && !Contains(incoming, rel->id)) {
        incoming.push_back(rel);
        MarkModified();
    }
}

void Table::RemoveIncoming(int32_t relId) {
    if (RemoveFirst(incoming, relId)) {
        MarkModified();
    }
}

bool Table::HasIncoming(int32_t relId) const {
    return Contains(incoming, relId);
}

DimensionTable::DimensionTable() {
    name = "Dimension" + std::to_string(RaiseCounter(Counters::DimensionCounter));
}

void DimensionTable::DrawItem(ItemPainter& painter) {
    painter.DrawItem(*this);
}

void DimensionTable::DrawExport(ItemPainter& painter, Rect& bounds, bool linesPass) {
    painter.DrawExport(*this, bounds, linesPass);
}

FactTable::FactTable() {
    name = "Fact" + std::to_string(RaiseCounter(Counters::FactCounter));
}

void FactTable::DrawItem(ItemPainter& painter) {
    painter.DrawItem(*this);
}

void FactTable::DrawExport(ItemPainter& painter, Rect& bounds, bool linesPass) {
    painter.DrawExport(*this, bounds, linesPass);
}

const Attribute* InheritedKey(const Relationship& rel, const Table& toTable) {
    const auto* from = dynamic_cast<const DimensionTable*>(rel.fromTable);
    if (from == nullptr || from->primaryKey == nullptr) {
        return nullptr;
    }
    if (toTable.TypeCode() == kDimensionCode &&
        rel.kind != static_cast<int32_t>(RelationshipKind::OneToMany)) {
        return nullptr;
    }
    return from->primaryKey;
}

std::vector<const Attribute*> InheritedKeys(const Table& table) {
    std::vector<const Attribute*> keys;
    for (const Relationship* rel : table.incoming) {
        if (const Attribute* key = InheritedKey(*rel, table)) {
            keys.push_back(key);
        }
    }
    return keys;
}

}  // namespace vorlan
