/*
 * Copies an item's state out into plain values and writes such values back. ContentOf and
 * ApplyContent handle texts, attributes, key and kind, and leave the position to GeometryOf and
 * ApplyGeometry. The casts follow the item's own type code and a snapshot does not record the
 * kind, so it must go back into an item of the kind it came from.
 */
#include "model/item_state.h"

#include "model/relationship.h"
#include "model/text_label.h"

namespace vorlan {

ItemGeometry GeometryOf(const DiagramItem& item) {
    ItemGeometry g;
    g.x = item.x;
    g.y = item.y;
    // Fields that do not belong to the item's kind keep their zero defaults, so comparing two
    // snapshots of a table comes down to x and y.
    switch (item.TypeCode()) {
        case kLabelCode: {
            const auto& label = static_cast<const TextLabel&>(item);
            g.width = label.width;
            g.height = label.height;
            break;
        }
        case kRelationshipCode: {
            const auto& rel = static_cast<const Relationship&>(item);
            g.fromPoint = rel.fromPoint;
            g.fromSide = rel.fromSide;
            g.toPoint = rel.toPoint;
            g.toSide = rel.toSide;
            g.midX = rel.midX;
            g.midY = rel.midY;
            g.fromWiden = rel.fromWiden;
            g.toWiden = rel.toWiden;
            break;
        }
        default:
            break;
    }
    return g;
}

void ApplyGeometry(DiagramItem& item, const ItemGeometry& g) {
    item.x = g.x;
    item.y = g.y;
    switch (item.TypeCode()) {
        case kLabelCode: {
            auto& label = static_cast<TextLabel&>(item);
            label.width = g.width;
            label.height = g.height;
            break;
        }
        case kRelationshipCode: {
            auto& rel = static_cast<Relationship&>(item);
            rel.fromPoint = g.fromPoint;
            rel.fromSide = g.fromSide;
            rel.toPoint = g.toPoint;
            rel.toSide = g.toSide;
            rel.midX = g.midX;
            rel.midY = g.midY;
            // The widening must return together with the end points: FollowTableWidths shifts an
            // end by the difference between the table's present extra width and this value. With
            // 40 restored here and 60 present, the end moves right by 20.
            rel.fromWiden = g.fromWiden;
            rel.toWiden = g.toWiden;
            break;
        }
        default:
            break;
    }
}

ItemContent ContentOf(const DiagramItem& item) {
    ItemContent c;
    c.geometry = GeometryOf(item);
    if (item.IsTable()) {
        const auto& table = static_cast<const Table&>(item);
        c.text = table.name;
        c.description = table.description;
        const Attribute* key = nullptr;
        if (item.TypeCode() == kDimensionCode) {
            key = static_cast<const DimensionTable&>(item).primaryKey;
        }
        c.attributes.reserve(table.attributes.size());
        for (size_t i = 0; i < table.attributes.size(); ++i) {
            c.attributes.push_back(*table.attributes[i]);
            // The key is matched by address, not by name, so attributes with equal names stay
            // distinct. With attributes A, B, C and the key on B, the snapshot holds Attributes
            // and index 1; without a key it stays None.
            if (table.attributes[i].get() == key) {
                c.keyIn = ItemContent::KeyIn::Attributes;
                c.keyIndex = i;
            }
        }
        for (size_t i = 0; i < table.retired_.size(); ++i) {
            c.retired.push_back(*table.retired_[i]);
            if (table.retired_[i].get() == key) {
                c.keyIn = ItemContent::KeyIn::Retired;
                c.keyIndex = i;
            }
        }
    } else if (item.TypeCode() == kLabelCode) {
        c.text = static_cast<const TextLabel&>(item).text;
    } else if (item.TypeCode() == kRelationshipCode) {
        c.kind = static_cast<const Relationship&>(item).kind;
    }
    return c;
}

void ApplyContent(DiagramItem& item, const ItemContent& c) {
    ApplyGeometry(item, c.geometry);
    if (item.IsTable()) {
        auto& table = static_cast<Table&>(item);
        table.name = c.text;
        table.description = c.description;
        // Clearing destroys the old Attribute objects, so pointers to them, primaryKey included,
        // dangle from here until they are set again.
        table.attributes.clear();
        table.retired_.clear();
        Attribute* key = nullptr;
        for (size_t i = 0; i < c.attributes.size(); ++i) {
            table.attributes.push_back(std::make_unique<Attribute>(c.attributes[i]));
            if (c.keyIn == ItemContent::KeyIn::Attributes && c.keyIndex == i) {
                // The attribute lives in its own allocation, so this pointer stays valid while
                // later push_back calls move the list's storage.
                key = table.attributes.back().get();
            }
        }
        for (size_t i = 0; i < c.retired.size(); ++i) {
            table.retired_.push_back(std::make_unique<Attribute>(c.retired[i]));
            if (c.keyIn == ItemContent::KeyIn::Retired && c.keyIndex == i) {
                key = table.retired_.back().get();
            }
        }
        // Assigned even when key is null, which clears the key if the snapshot had none.
        if (item.TypeCode() == kDimensionCode) {
            static_cast<DimensionTable&>(item).primaryKey = key;
        }
    } else if (item.TypeCode() == kLabelCode) {
        static_cast<TextLabel&>(item).text = c.text;
    } else if (item.TypeCode() == kRelationshipCode) {
        static_cast<Relationship&>(item).kind = c.kind;
    }
}

// An estimate: it adds string capacities rather than lengths, because reserved space takes memory
// too, and leaves out spare slots in the vectors.
size_t ContentBytes(const ItemContent& c) {
    size_t bytes = sizeof(ItemContent) + c.text.capacity() + c.description.capacity();
    for (const Attribute& a : c.attributes) {
        bytes += sizeof(Attribute) + a.name.capacity() + a.description.capacity();
    }
    for (const Attribute& a : c.retired) {
        bytes += sizeof(Attribute) + a.name.capacity() + a.description.capacity();
    }
    return bytes;
}

}  // namespace vorlan
