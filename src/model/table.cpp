/*
 * Keeps a table's attributes and its links to relationships, and works out the rows its drawing
 * lists. Links are added and removed by identity or by pointer, with a count of identities kept
 * beside each list once it holds 16 entries. Those counts are checked against the list's size
 * alone, so code that changes a list directly has to mark them stale unless it updates them in
 * step. An attribute taken out while the table still refers to it moves to retired_, which keeps
 * the primary key pointer valid. The row functions read inherited keys through the incoming list,
 * so its order is the order of those rows.
 */
#include "model/table.h"

#include <algorithm>

#include "model/relationship.h"
#include "model/texts.h"

namespace vorlan {

// The delegated constructor raises the counter first, so the name carries the value after the
// raise.
Attribute::Attribute() : Attribute(std::string()) {
    name = "Attribute" + std::to_string(Counters::AttributeCounter);
}

Attribute::Attribute(std::string attributeName) : name(std::move(attributeName)) {
    RaiseCounter(Counters::AttributeCounter);
}

Table::Table() : name("Table" + std::to_string(id)) {}

// In a base destructor the virtual RefersTo resolves to Table's own version, which returns false,
// so even a dimension's primary key is freed here and not retired.
Table::~Table() {
    DeleteAllAttributes();
}

// Only a table strictly inside counts: with x 10 and width 110, rect.right must be above 120. A
// table outside keeps whatever selection it had.
void Table::SelectIfInside(const Rect& rect) {
    if (rect.left < x && rect.top < y && int64_t(x) + width < rect.right &&
        int64_t(y) + height < rect.bottom) {
        selected = true;
    }
}

// The new position is stored before the relationships are told, so OnTableMoved finds the table
// already moved.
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

// The right and bottom edges lie outside: x 10 with width 110 is hit from 10 to 119. The sums are
// 64-bit, so a table near the end of the range does not wrap.
bool Table::HitTest(Point point) const {
    return x <= point.x && point.x < int64_t(x) + width && y <= point.y &&
           point.y < int64_t(y) + height;
}

void Table::AddToBounds(Rect& rect) const {
    Widen(rect, x, y, ClampToInt32(int64_t(x) + width), ClampToInt32(int64_t(y) + height));
}

void Table::DrawUnderlay(ItemPainter&) const {}

int32_t Table::TypeCode() const {
    return kTableCode;
}

void Table::AddAttribute(std::unique_ptr<Attribute> attribute) {
    // FindAttribute and RemoveAttribute dereference entries without a test, so a null is kept out
    // of the list.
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
    // Ownership leaves the list before the erase, so the attribute is still alive for the RefersTo
    // test. If it is not retired, it is freed when this method returns.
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
            // Leaves a null entry behind, which the clear after the loop takes away.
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

// Lists shorter than this are searched directly: nearly every table has only a few
// relationships, and counting them would cost two allocations per link.
constexpr size_t kCountedFrom = 16;

// Position of the first entry with the identity, or the end.
template <typename List>
auto FindById(List& list, int32_t relId) {
    return std::find_if(list.begin(), list.end(),
                        [&](const Relationship* r) { return r->id == relId; });
}

}  // namespace

// The total stays stale until the last entry is counted, so an allocation failure midway leads to
// a new recount, not to trust in half-filled counts.
void Table::Recount(const RelationshipList& list, IdCounts& ids) {
    if (!ids.counts) {
        ids.counts = std::make_unique<std::unordered_map<int32_t, uint32_t>>();
    }
    ids.counts->clear();
    ids.total = IdCounts::kStale;
    for (const Relationship* r : list) {
        ++(*ids.counts)[r->id];
    }
    ids.total = list.size();
}

// Call this before changing the list; the caller then keeps the counts in step through Uncount or
// by adding.
bool Table::Counted(const RelationshipList& list, IdCounts& ids) {
    if (list.size() < kCountedFrom) {
        // Without this, a list could drop from 16 to 15, gain a different relationship, and match
        // the old total of 16 with the wrong identities counted.
        ids.total = IdCounts::kStale;
        return false;
    }
    if (ids.total != list.size()) {
        Recount(list, ids);
    }
    return true;
}

bool Table::ListHas(const RelationshipList& list, IdCounts& ids, int32_t relId) {
    if (!Counted(list, ids)) {
        return FindById(list, relId) != list.end();
    }
    return ids.counts->count(relId) != 0;
}

// Valid only after Counted returned true, since counts may be null otherwise. Identities can
// repeat in a list: if two entries share one, taking out the first leaves a count of 1 and the
// identity is still found.
void Table::Uncount(IdCounts& ids, int32_t relId) {
    auto it = ids.counts->find(relId);
    if (it != ids.counts->end() && --it->second == 0) {
        ids.counts->erase(it);
    }
    --ids.total;
}

bool Table::AddIfAbsent(RelationshipList& list, IdCounts& ids, Relationship* rel) {
    if (!Counted(list, ids)) {
        if (FindById(list, rel->id) != list.end()) {
            return false;
        }
        list.push_back(rel);
        return true;
    }
    // One lookup both tests and counts: loading links every relationship through here.
    const auto [it, added] = ids.counts->try_emplace(rel->id, 0);
    if (!added) {
        return false;
    }
    // The identity is already in the map with a count of zero. If the append throws, it has to
    // come out again, or later adds would be refused for a relationship the list does not hold.
    try {
        list.push_back(rel);
    } catch (...) {
        ids.counts->erase(it);
        throw;
    }
    it->second = 1;
    ++ids.total;
    return true;
}

void Table::AddOutgoing(Relationship* rel) {
    if (rel != nullptr && AddIfAbsent(outgoing, outgoingIds_, rel)) {
        MarkModified();
    }
}

void Table::RemoveOutgoing(int32_t relId) {
    // Asked before the erase: afterwards the size would differ from the total and force a recount
    // of the whole list.
    const bool counted = Counted(outgoing, outgoingIds_);
    auto it = FindById(outgoing, relId);
    if (it != outgoing.end()) {
        outgoing.erase(it);
        if (counted) {
            Uncount(outgoingIds_, relId);
        }
        MarkModified();
    }
}

// Though const, this can rebuild the mutable counts, so calls on one table must not run at the
// same time.
bool Table::HasOutgoing(int32_t relId) const {
    return ListHas(outgoing, outgoingIds_, relId);
}

void Table::AddIncoming(Relationship* rel) {
    if (rel != nullptr && AddIfAbsent(incoming, incomingIds_, rel)) {
        MarkModified();
    }
}

void Table::RemoveIncoming(int32_t relId) {
    const bool counted = Counted(incoming, incomingIds_);
    auto it = FindById(incoming, relId);
    if (it != incoming.end()) {
        incoming.erase(it);
        if (counted) {
            Uncount(incomingIds_, relId);
        }
        MarkModified();
    }
}

bool Table::HasIncoming(int32_t relId) const {
    return ListHas(incoming, incomingIds_, relId);
}

// Compares pointers, so it takes out this very relationship even if another has the same id. The
// list does not own it, which is why rel->id can still be read after the erase.
void Table::DropOutgoing(const Relationship* rel) {
    const bool counted = Counted(outgoing, outgoingIds_);
    auto it = std::find(outgoing.begin(), outgoing.end(), rel);
    if (it != outgoing.end()) {
        outgoing.erase(it);
        if (counted) {
            Uncount(outgoingIds_, rel->id);
        }
        MarkModified();
    }
}

void Table::DropIncoming(const Relationship* rel) {
    const bool counted = Counted(incoming, incomingIds_);
    auto it = std::find(incoming.begin(), incoming.end(), rel);
    if (it != incoming.end()) {
        incoming.erase(it);
        if (counted) {
            Uncount(incomingIds_, rel->id);
        }
        MarkModified();
    }
}

namespace {

// Takes the marked relationships out of the list in one pass; tells each one it took.
template <typename Taken>
size_t EraseMarked(RelationshipList& list, Taken taken) {
    // Compacts in place and keeps the order: from a, b, c with b marked, a stays at 0, c moves to
    // 1 and the size becomes 2. The write position never passes the read position, so no entry is
    // lost.
    size_t kept = 0;
    for (Relationship* rel : list) {
        if (rel->marked) {
            taken(rel);
        } else {
            list[kept++] = rel;
        }
    }
    const size_t removed = list.size() - kept;
    list.resize(kept);
    return removed;
}

}  // namespace

// An index past the end appends: 9 in a list of 3 becomes 3. No test for a present identity is
// made here, unlike in AddOutgoing and AddIncoming.
void Table::InsertLinkAt(bool outgoingList, size_t index, Relationship* rel) {
    RelationshipList& list = outgoingList ? outgoing : incoming;
    list.insert(list.begin() + std::ptrdiff_t(std::min(index, list.size())), rel);
    // The counts are rebuilt when next asked for.
    (outgoingList ? outgoingIds_ : incomingIds_).total = IdCounts::kStale;
}

// Only the lists move; the fromTable and toTable pointers of the relationships are left as they
// are. All four totals are made stale because a size could match by chance.
void Table::TakeLinksFrom(Table& other) {
    outgoing = std::move(other.outgoing);
    incoming = std::move(other.incoming);
    other.outgoing.clear();
    other.incoming.clear();
    for (IdCounts* ids : {&outgoingIds_, &incomingIds_, &other.outgoingIds_, &other.incomingIds_}) {
        ids->total = IdCounts::kStale;
    }
}

void Table::DropMarkedRelationships() {
    const bool outCounted = Counted(outgoing, outgoingIds_);
    const bool inCounted = Counted(incoming, incomingIds_);
    // The two calls may run in either order, which is harmless as each touches its own list and
    // counts. A relationship from a table to itself is counted twice, but only zero or not matters
    // below.
    const size_t removed = EraseMarked(outgoing,
                                       [&](const Relationship* r) {
                                           if (outCounted) {
                                               Uncount(outgoingIds_, r->id);
                                           }
                                       }) +
                           EraseMarked(incoming, [&](const Relationship* r) {
                               if (inCounted) {
                                   Uncount(incomingIds_, r->id);
                               }
                           });
    if (removed != 0) {
        MarkModified();
    }
}

DimensionTable::DimensionTable() {
    name = "Dimension" + std::to_string(RaiseCounter(Counters::DimensionCounter));
}

// Here *this has the static type DimensionTable, which a shared body in Table could not pass to
// the painter.
void DimensionTable::DrawItem(ItemPainter& painter) const {
    painter.DrawItem(*this);
}

void DimensionTable::DrawExport(ItemPainter& painter, Rect& bounds, bool linesPass) const {
    painter.DrawExport(*this, bounds, linesPass);
}

// Sets no name, but still raises the counter, so tables made from records also advance the
// numbering of new dimensions.
DimensionTable::DimensionTable(FromRecord tag) : Table(tag) {
    RaiseCounter(Counters::DimensionCounter);
}

FactTable::FactTable(FromRecord tag) : Table(tag) {
    RaiseCounter(Counters::FactCounter);
}

FactTable::FactTable() {
    name = "Fact" + std::to_string(RaiseCounter(Counters::FactCounter));
}

void FactTable::DrawItem(ItemPainter& painter) const {
    painter.DrawItem(*this);
}

void FactTable::DrawExport(ItemPainter& painter, Rect& bounds, bool linesPass) const {
    painter.DrawExport(*this, bounds, linesPass);
}

// A fact table inherits whatever the kind, while a dimension inherits only through OneToMany. The
// raw integer is compared, so a stored kind of 5 is refused for a dimension just as ManyToMany is.
// The result points into the From table and must not outlive that attribute.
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

// Keys are not merged: two relationships from the same dimension give two rows, and DrawnRowCount
// counts them the same way.
std::vector<const Attribute*> InheritedKeys(const Table& table) {
    std::vector<const Attribute*> keys;
    for (const Relationship* rel : table.incoming) {
        if (const Attribute* key = InheritedKey(*rel, table)) {
            keys.push_back(key);
        }
    }
    return keys;
}

// A dimension with attributes Id and Name, primary key Id and one inherited key has 1 + 1 + 1 = 3
// rows. If Id is taken out of the list but retired, the result is still 3.
int64_t DrawnRowCount(const Table& table) {
    int64_t rows = 0;
    for (const Relationship* rel : table.incoming) {
        rows += InheritedKey(*rel, table) != nullptr ? 1 : 0;
    }
    const auto* dimension = dynamic_cast<const DimensionTable*>(&table);
    // Stays null for other tables, so the comparison below then counts each attribute and nothing
    // is added at the end.
    const Attribute* key = dimension != nullptr ? dimension->primaryKey : nullptr;
    for (const auto& attribute : table.attributes) {
        rows += attribute.get() != key ? 1 : 0;
    }
    return rows + (key != nullptr ? 1 : 0);
}

// An attribute Code without a set type and the mark " (PK)" gives "Code (PK)", even when types are
// shown. The mark brings its own leading space.
std::string RowText(const Attribute& attribute, bool withType, std::string_view mark) {
    std::string text = attribute.name;
    if (withType && attribute.type.IsSet()) {
        text += " : ";
        text += TypeName(attribute.type);
    }
    text += mark;
    return text;
}

std::string PrimaryKeyMark() {
    return Tr("vorlan::Diagram", " (PK)");
}

std::string ForeignKeyMark() {
    return Tr("vorlan::Diagram", " (FK)");
}

// Only a fact table's name goes through the translated pattern: Sales reads "Sales fact table" in
// the untranslated text. Other tables show their name as it is.
std::string HeaderText(const Table& table) {
    return table.TypeCode() == kFactCode
               ? FillIn(Tr("vorlan::Diagram", "%1 fact table"), {table.name})
               : table.name;
}

}  // namespace vorlan
