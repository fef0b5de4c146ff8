/*
 * Turns the details of tables and their attributes into flat entries and puts such entries back.
 * Collecting emits a table's own description first, then its attributes in list order. Applying
 * runs in two passes: the first resolves each entry to a table, an attribute and a parsed type,
 * and the second writes, so a refused batch leaves the tables as they were.
 */
#include "model/attribute_details.h"

#include "model/column_type.h"
#include "model/table.h"

namespace vorlan {

DetailHead HeadOf(const DetailEntry& e) {
    return {e.ordinal, e.code, e.identity, e.attribute, e.notNull ? 1 : 0};
}

// The fields are filled even when the flags are refused: flags of 2 leave notNull false and return
// false, with the other four already taken over.
bool SetHead(DetailEntry& e, const DetailHead& head) {
    e.ordinal = head[0];
    e.code = head[1];
    e.identity = head[2];
    e.attribute = head[3];
    e.notNull = head[4] == 1;
    return head[4] == 0 || head[4] == 1;
}

void CollectDetails(const DiagramItem& item, int32_t ordinal, std::vector<DetailEntry>& out) {
    if (!IsTableCode(item.TypeCode())) {
        return;
    }
    const auto& table = static_cast<const Table&>(item);
    if (!table.description.empty()) {
        out.push_back(DetailEntry{
            ordinal, item.TypeCode(), item.id, kTableEntry, {}, false, table.description});
    }
    for (size_t k = 0; k < table.attributes.size(); ++k) {
        const Attribute& a = *table.attributes[k];
        if (a.HasDetails()) {
            // The place is the index in the full list, not a count of entries: if only the third
            // attribute has details, its entry carries 2.
            out.push_back(DetailEntry{ordinal, item.TypeCode(), item.id, int32_t(k),
                                      TypeName(a.type), a.notNull, a.description});
        }
    }
}

namespace {

Table* TableOf(const DetailEntry& e, std::span<const DetailTarget> targets) {
    if (e.ordinal < 0 || size_t(e.ordinal) >= targets.size()) {
        return nullptr;
    }
    const DetailTarget& t = targets[size_t(e.ordinal)];
    // The code has to match before the unchecked cast below; the identity tells apart two items of
    // the same kind.
    if (t.item == nullptr || t.item->TypeCode() != e.code || t.identity != e.identity ||
        !IsTableCode(e.code)) {
        return nullptr;
    }
    return static_cast<Table*>(t.item);
}

Attribute* AttributeOf(const DetailEntry& e, Table& table) {
    if (e.attribute < 0 || size_t(e.attribute) >= table.attributes.size()) {
        return nullptr;
    }
    return table.attributes[size_t(e.attribute)].get();
}

}  // namespace

bool ApplyDetails(const std::vector<DetailEntry>& entries, std::span<const DetailTarget> targets) {
    struct Resolved {
        Table* table;
        Attribute* attribute;  // none for the table's own entry
        ColumnType type;
    };
    std::vector<Resolved> resolved;
    resolved.reserve(entries.size());
    for (const DetailEntry& e : entries) {
        Table* table = TableOf(e, targets);
        if (table == nullptr) {
            return false;
        }
        if (e.attribute == kTableEntry) {
            // A table has a description only.
            if (!e.typeName.empty() || e.notNull) {
                return false;
            }
            resolved.push_back(Resolved{table, nullptr, {}});
            continue;
        }
        Attribute* attribute = AttributeOf(e, *table);
        // An empty name parses to None and is written back empty, so it passes; "int" parses but
        // is written back as "integer", so it is refused.
        const TypeParse parsed = ParseColumnType(e.typeName);
        // Only the written form is accepted back, so that what was saved is what is read.
        if (attribute == nullptr || !parsed.type || TypeName(*parsed.type) != e.typeName) {
            return false;
        }
        resolved.push_back(Resolved{table, attribute, *parsed.type});
    }
    // Both lists have the same order and length, so i pairs them. If two entries name the same
    // attribute, the later one wins.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (resolved[i].attribute == nullptr) {
            resolved[i].table->description = entries[i].description;
            continue;
        }
        Attribute& a = *resolved[i].attribute;
        a.type = resolved[i].type;
        a.notNull = entries[i].notNull;
        a.description = entries[i].description;
    }
    return true;
}

}  // namespace vorlan
