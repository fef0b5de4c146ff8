/*
 * Turns a diagram into an ordered list of planned tables. PlanSchema first makes one table per
 * dimension and per fact, then adds the foreign-key columns that incoming relationships call for,
 * then appends the bridge tables, and hands the result to OrderTables. Until that last step a
 * table's index is the place where it was planned, and the lookup map and the foreign keys'
 * targets count on it; the ordering renumbers the targets. Warnings go into the caller's findings
 * as they arise.
 */
#include "sql/schema_plan.h"

#include <algorithm>
#include <queue>
#include <unordered_map>
#include <unordered_set>

#include "model/relationship.h"
#include "model/table.h"
#include "model/texts.h"
#include "model/vorlan_doc.h"
#include "sql/sql_text.h"

namespace vorlan {

namespace {

// The size is compared first because the subtraction is unsigned: a suffix longer than the name
// would wrap around to a huge offset.
bool EndsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// The exact suffixes are compared with the name as written, the folded ones with its lower-case
// copy, so the latter must be passed in lower case. "CustomerId" ends in the exact "Id"; "Paid"
// matches neither "Id" nor "_id".
bool EndsWithAny(std::string_view name, std::initializer_list<std::string_view> exact,
                 std::initializer_list<std::string_view> folded) {
    const std::string fold = FoldName(name);
    for (std::string_view s : exact) {
        if (EndsWith(name, s)) {
            return true;
        }
    }
    for (std::string_view s : folded) {
        if (EndsWith(fold, s)) {
            return true;
        }
    }
    return false;
}

std::string Quoted(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

// Names taken in one table or in the schema, compared as case-blind engines do.
class NameSet {
  public:
    bool Has(std::string_view name) const { return folds_.count(FoldName(name)) != 0; }
    void Add(std::string_view name) { folds_.insert(FoldName(name)); }
    // `base`, or the first of base_2, base_3... not taken; the result is taken from then on.
    std::string Claim(const std::string& base) {
        std::string name = base;
        // The loop ends because every n gives another name and the set is finite. With "a_b"
        // taken, a base of "A_B" yields "A_B_2".
        for (int n = 2; Has(name); ++n) {
            name = base + "_" + std::to_string(n);
        }
        Add(name);
        return name;
    }

  private:
    std::unordered_set<std::string> folds_;
};

PlanColumn ColumnOf(const Attribute& a, bool isKey, bool inFact) {
    PlanColumn c;
    c.name = a.name;
    c.typeDefaulted = !a.type.IsSet();
    c.type = c.typeDefaulted ? DefaultType(a.name, isKey, inFact) : a.type;
    // A key column is not null even when its attribute does not say so.
    c.notNull = a.notNull || isKey;
    c.description = a.description;
    // Points into the diagram, so the plan's sources are valid only while the document keeps the
    // attribute.
    c.source = &a;
    return c;
}

// Gives one warning per table, listing the columns concerned, rather than one per column.
void NoteDefaults(const PlanTable& table, Findings& findings) {
    std::vector<std::string> used;
    for (const PlanColumn& c : table.columns) {
        if (c.typeDefaulted) {
            used.push_back(Quoted(c.name) + " " + TypeName(c.type));
        }
    }
    if (!used.empty()) {
        findings.push_back(
            {Severity::Warning, "default-type",
             FillIn(Tr("vorlan::ModelCheck",
                       "Table %1: %2 attribute(s) without a type get a default: %3."),
                    {Quoted(table.name), std::to_string(used.size()), ListForMessage(used)}),
             table.itemId});
    }
}

// Dereferences both ends, so PlanSchema's null checks must come first. The finding carries the
// relationship's id, since a bridge has no table of its own in the diagram.
void NoteRenamedBridge(const Relationship& rel, const std::string& name, const std::string& base,
                       Findings& findings) {
    findings.push_back({Severity::Warning, "renamed-bridge",
                        FillIn(Tr("vorlan::ModelCheck",
                                  "The many-to-many relationship between %1 and %2 becomes the "
                                  "table %3, since %4 is taken."),
                               {Quoted(rel.fromTable->name), Quoted(rel.toTable->name),
                                Quoted(name), Quoted(base)}),
                        rel.id});
}

// One foreign key to add: the dimension finds the target table, the key gives the column its name.
// Both are borrowed from the document.
struct KeyRef {
    const DimensionTable* dimension;
    const Attribute* key;
};

// Adds a foreign-key column per reference, renamed where its name is taken.
void AddForeignKeys(PlanTable& table, const std::vector<KeyRef>& refs,
                    const std::unordered_map<const Table*, size_t>& indexOf,
                    const std::vector<PlanTable>& planned, Findings& findings) {
    NameSet taken;
    for (const PlanColumn& c : table.columns) {
        taken.Add(c.name);
    }
    // Counting the uses first lets every reference with a shared key name be renamed, not just the
    // later ones: "ID" from Customer and from Product become "Customer_ID" and "Product_ID".
    std::unordered_map<std::string, int> uses;
    for (const KeyRef& r : refs) {
        ++uses[FoldName(r.key->name)];
    }
    std::vector<bool> clash(refs.size());
    for (size_t i = 0; i < refs.size(); ++i) {
        clash[i] = taken.Has(refs[i].key->name) || uses[FoldName(refs[i].key->name)] > 1;
    }
    // Names that stay are reserved before any new name is made. If A and B both bring "Id" and a
    // third key is called "A_Id", that one keeps its name and A's becomes "A_Id_2".
    for (size_t i = 0; i < refs.size(); ++i) {
        if (!clash[i]) {
            taken.Add(refs[i].key->name);
        }
    }
    std::vector<std::string> renamed;
    for (size_t i = 0; i < refs.size(); ++i) {
        const size_t target = indexOf.at(refs[i].dimension);
        // Column 0 is the primary key, because PlanSchema puts it first. The reference may point
        // into this same table, so it must not be used after the push_back below.
        const PlanColumn& keyColumn = planned[target].columns[0];
        PlanColumn c;
        c.name = clash[i] ? taken.Claim(refs[i].dimension->name + "_" + refs[i].key->name)
                          : refs[i].key->name;
        // Taken from the planned column, not from the attribute, so that a key with a default type
        // and its foreign keys agree.
        c.type = keyColumn.type;
        c.notNull = true;
        c.source = refs[i].key;
        if (clash[i]) {
            renamed.push_back(FillIn(
                Tr("vorlan::ModelCheck", "%1 from %2 as %3"),
                {Quoted(refs[i].key->name), Quoted(refs[i].dimension->name), Quoted(c.name)}));
        }
        // The size is read before the column is added, so it is the index the column is about to
        // get.
        table.foreignKeys.push_back({table.columns.size(), target, 0, false});
        table.columns.push_back(std::move(c));
    }
    if (!renamed.empty()) {
        findings.push_back(
            {Severity::Warning, "renamed-foreign-key",
             FillIn(Tr("vorlan::ModelCheck",
                       "Table %1: foreign-key columns renamed to avoid a clash: %2."),
                    {Quoted(table.name), ListForMessage(renamed)}),
             table.itemId});
    }
}

// Puts every table after the tables it refers to, keeping the given order where it can. In a
// cycle, the first table left goes next and its keys to later tables are deferred.
void OrderTables(SchemaPlan& plan) {
    const size_t n = plan.tables.size();
    // For each table, the tables that refer to it; waiting counts the references not yet met. Two
    // keys to one target are entered twice and counted twice, so they cancel out.
    std::vector<std::vector<size_t>> dependents(n);
    std::vector<size_t> waiting(n, 0);
    for (size_t i = 0; i < n; ++i) {
        for (const PlanForeignKey& fk : plan.tables[i].foreignKeys) {
            // A table that refers to itself must not wait for itself, or it would never become
            // ready.
            if (fk.target != i) {
                dependents[fk.target].push_back(i);
                ++waiting[i];
            }
        }
    }
    // Smallest index first, which keeps the given order among the tables that are ready.
    std::priority_queue<size_t, std::vector<size_t>, std::greater<>> ready;
    for (size_t i = 0; i < n; ++i) {
        if (waiting[i] == 0) {
            ready.push(i);
        }
    }
    std::vector<size_t> order;
    order.reserve(n);
    std::vector<bool> placed(n, false);
    size_t scan = 0;  // the first table that may still be unplaced
    while (order.size() < n) {
        size_t next;
        if (!ready.empty()) {
            next = ready.top();
            ready.pop();
            if (placed[next]) {
                continue;
            }
        } else {
            // Placed tables stay placed, so scan need not go back, and it stops in range because
            // fewer than n are placed here.
            while (placed[scan]) {
                ++scan;
            }
            next = scan;
            // With table 0 and table 1 referring to each other, nothing is ready: 0 goes first and
            // its key to 1 is deferred, then 1 follows with an ordinary key.
            for (PlanForeignKey& fk : plan.tables[next].foreignKeys) {
                if (fk.target != next && !placed[fk.target]) {
                    fk.deferred = true;
                    plan.hasDeferred = true;
                }
            }
        }
        placed[next] = true;
        order.push_back(next);
        for (size_t d : dependents[next]) {
            // The count of a table placed early by the cycle branch can still drop to zero later;
            // the second test keeps it from being placed twice.
            if (--waiting[d] == 0 && !placed[d]) {
                ready.push(d);
            }
        }
    }
    // The inverse of order, from old index to new: an order of 2, 0, 1 gives positions 1, 2, 0.
    std::vector<size_t> position(n);
    for (size_t k = 0; k < n; ++k) {
        position[order[k]] = k;
    }
    std::vector<PlanTable> sorted;
    sorted.reserve(n);
    for (size_t k = 0; k < n; ++k) {
        sorted.push_back(std::move(plan.tables[order[k]]));
        for (PlanForeignKey& fk : sorted.back().foreignKeys) {
            fk.target = position[fk.target];
        }
    }
    plan.tables = std::move(sorted);
}

}  // namespace

ColumnType DefaultType(const std::string& name, bool isKey, bool inFact) {
    const std::string fold = FoldName(name);
    // Keys are tested before dates, so "OrderDateKey" is an integer and "OrderDate" a date. In a
    // fact, "Amount" falls through to numeric(18,4).
    if (isKey || fold == "id" || fold == "key" ||
        EndsWithAny(name, {"Key", "Id", "ID"}, {"_key", "_id", " key", " id"})) {
        return ColumnType{TypeKind::Integer};
    }
    if (fold == "date" || EndsWithAny(name, {"Date"}, {"_date", " date"})) {
        return ColumnType{TypeKind::Date};
    }
    return inFact ? ColumnType{TypeKind::Numeric, 18, 4} : ColumnType{TypeKind::Varchar, 255};
}

SchemaPlan PlanSchema(const VorlanDoc& doc, Findings& findings) {
    SchemaPlan plan;
    std::unordered_map<const Table*, size_t> indexOf;
    std::vector<const Table*> sources;
    NameSet tableNames;
    for (const ItemList& kind : {doc.GetDimensions(), doc.GetFacts()}) {
        for (const DiagramItem* item : kind) {
            const auto& table = static_cast<const Table&>(*item);
            const bool isFact = item->TypeCode() == kFactCode;
            PlanTable t;
            t.name = table.name;
            t.description = table.description;
            t.role = isFact ? TableRole::Fact : TableRole::Dimension;
            t.itemId = table.id;
            const Attribute* key =
                isFact ? nullptr : static_cast<const DimensionTable&>(table).primaryKey;
            if (key != nullptr) {
                // The key must go in before the other attributes: foreign keys refer to column 0.
                t.columns.push_back(ColumnOf(*key, true, false));
                t.primaryKey.push_back(0);
            }
            for (const auto& a : table.attributes) {
                if (a.get() != key) {
                    t.columns.push_back(ColumnOf(*a, false, isFact));
                }
            }
            NoteDefaults(t, findings);
            // Diagram tables keep their names as they are; all of them are registered before the
            // first bridge claims one.
            tableNames.Add(t.name);
            indexOf.emplace(&table, plan.tables.size());
            sources.push_back(&table);
            plan.tables.push_back(std::move(t));
        }
    }
    // Relationships in the order of their identities, not of the lists: a load reverses the
    // lists, and the SQL must not change with every save.
    auto byIdentity = [](std::vector<const Relationship*> & rels) -> auto& {
        std::sort(rels.begin(), rels.end(),
                  [](const Relationship* a, const Relationship* b) { return a->id < b->id; });
        return rels;
    };
    std::vector<const Relationship*> ordered;
    for (size_t i = 0; i < sources.size(); ++i) {
        std::vector<KeyRef> refs;
        const RelationshipList& incoming = sources[i]->incoming;
        // Sorted in a copy, which leaves the document's own list in its order.
        ordered.assign(incoming.begin(), incoming.end());
        for (const Relationship* rel : byIdentity(ordered)) {
            // A null key means that the relationship adds no column here. The cast relies on a key
            // coming only from a dimension.
            if (const Attribute* key = InheritedKey(*rel, *sources[i])) {
                refs.push_back({static_cast<const DimensionTable*>(rel->fromTable), key});
            }
        }
        if (!refs.empty()) {
            AddForeignKeys(plan.tables[i], refs, indexOf, plan.tables, findings);
        }
    }
    std::vector<const Relationship*> relationships;
    for (const DiagramItem* item : doc.GetRelationships()) {
        relationships.push_back(static_cast<const Relationship*>(item));
    }
    for (const Relationship* relationship : byIdentity(relationships)) {
        const Relationship& rel = *relationship;
        if (rel.kind != int32_t(RelationshipKind::ManyToMany) || rel.fromTable == nullptr ||
            rel.toTable == nullptr || rel.fromTable->TypeCode() != kDimensionCode ||
            rel.toTable->TypeCode() != kDimensionCode) {
            continue;
        }
        const auto* from = static_cast<const DimensionTable*>(rel.fromTable);
        const auto* to = static_cast<const DimensionTable*>(rel.toTable);
        if (from->primaryKey == nullptr || to->primaryKey == nullptr) {
            continue;  // the check reports it
        }
        PlanTable bridge;
        const std::string base = from->name + "_" + to->name;
        // A second many-to-many relationship between Customer and Product becomes
        // "Customer_Product_2".
        bridge.name = tableNames.Claim(base);
        bridge.role = TableRole::Bridge;
        bridge.itemId = rel.id;
        if (bridge.name != base) {
            NoteRenamedBridge(rel, bridge.name, base, findings);
        }
        // A dimension related to itself brings its key twice, so the columns become, say,
        // "Employee_Id" and "Employee_Id_2".
        AddForeignKeys(bridge, {{from, from->primaryKey}, {to, to->primaryKey}}, indexOf,
                       plan.tables, findings);
        // The two foreign keys are the bridge's only columns, hence 0 and 1.
        bridge.primaryKey = {0, 1};
        plan.tables.push_back(std::move(bridge));
    }
    // Must stay last: indexOf still holds the unsorted positions.
    OrderTables(plan);
    return plan;
}

}  // namespace vorlan
