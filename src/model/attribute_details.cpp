#include "model/attribute_details.h"

#include "model/column_type.h"
#include "model/table.h"

namespace vorlan {

DetailHead HeadOf(const DetailEntry& e) {
    return {e.ordinal, e.code, e.identity, e.attribute, e.notNull ? 1 : 0};
}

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
    for (size_t k = 0; k < table.attributes.size(); ++k) {
        const Attribute& a = *table.attributes[k];
        if (a.HasDetails()) {
            out.push_back(DetailEntry{ordinal, item.TypeCode(), item.id, int32_t(k),
                                      TypeName(a.type), a.notNull, a.description});
        }
    }
}

namespace {

Attribute* TargetOf(const DetailEntry& e, std::span<const DetailTarget> targets) {
    if (e.ordinal < 0 || size_t(e.ordinal) >= targets.size()) {
        return nullptr;
    }
    const DetailTarget& t = targets[size_t(e.ordinal)];
    if (t.item == nullptr || t.item->TypeCode() != e.code || t.identity != e.identity ||
        !IsTableCode(e.code)) {
        return nullptr;
    }
    auto* table = static_cast<Table*>(t.item);
    if (e.attribute < 0 || size_t(e.attribute) >= table->attributes.size()) {
        return nullptr;
    }
    return table->attributes[size_t(e.attribute)].get();
}

}  // namespace

bool ApplyDetails(const std::vector<DetailEntry>& entries, std::span<const DetailTarget> targets) {
    std::vector<std::pair<Attribute*, ColumnType>> resolved;
    resolved.reserve(entries.size());
    for (const DetailEntry& e : entries) {
        Attribute* attribute = TargetOf(e, targets);
        const TypeParse parsed = ParseColumnType(e.typeName);
        // Only the written form is accepted back, so that what was saved is what is read.
        if (attribute == nullptr || !parsed.type || TypeName(*parsed.type) != e.typeName) {
            return false;
        }
        resolved.emplace_back(attribute, *parsed.type);
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        Attribute& a = *resolved[i].first;
        a.type = resolved[i].second;
        a.notNull = entries[i].notNull;
        a.description = entries[i].description;
    }
    return true;
}

}  // namespace vorlan
