#pragma once

// Small helpers for the clipboard block tests: hand-made blocks and a few ready-made items.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "model/relationship.h"
#include "model/table.h"
#include "model/text_label.h"
#include "model/vorlan_doc.h"
#include "persist/clip_block.h"

namespace vorlan::cliptest {

// Builds block bytes by hand, little-endian, the way another program might.
class Bytes {
  public:
    Bytes& Int(int32_t v) {
        const auto u = static_cast<uint32_t>(v);
        for (int shift = 0; shift < 32; shift += 8) {
            data.push_back(static_cast<uint8_t>(u >> shift));
        }
        return *this;
    }
    Bytes& Str(std::string_view s) {
        Int(static_cast<int32_t>(s.size()));
        data.insert(data.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& Raw(std::initializer_list<uint8_t> bytes) {
        data.insert(data.end(), bytes);
        return *this;
    }
    // Writes the total into the first 4 bytes: the real size, or a given one.
    Bytes& Total() { return SetTotal(static_cast<int32_t>(data.size())); }
    Bytes& SetTotal(int32_t total) {
        const auto u = static_cast<uint32_t>(total);
        for (int i = 0; i < 4; ++i) {
            data[size_t(i)] = static_cast<uint8_t>(u >> (8 * i));
        }
        return *this;
    }

    std::vector<uint8_t> data;
};

inline int32_t IntAt(const std::vector<uint8_t>& b, size_t pos) {
    return static_cast<int32_t>(uint32_t(b[pos]) | (uint32_t(b[pos + 1]) << 8) |
                                (uint32_t(b[pos + 2]) << 16) | (uint32_t(b[pos + 3]) << 24));
}

// A dimension table with the given attributes; `key` names its primary key ("" for none).
inline DimensionTable* AddDimension(VorlanDoc& doc, const std::string& name,
                                    std::vector<std::string> attributes, const std::string& key,
                                    int32_t x = 100, int32_t y = 10) {
    auto table = std::make_unique<DimensionTable>();
    table->name = name;
    table->x = x;
    table->y = y;
    for (const auto& a : attributes) {
        table->AddAttributeNamed(a);
    }
    if (!key.empty()) {
        table->primaryKey = table->FindAttribute(key);
    }
    return doc.Add(std::move(table));
}

inline FactTable* AddFact(VorlanDoc& doc, const std::string& name, int32_t x, int32_t y) {
    auto table = std::make_unique<FactTable>();
    table->name = name;
    table->x = x;
    table->y = y;
    return doc.Add(std::move(table));
}

inline TextLabel* AddLabel(VorlanDoc& doc, const std::string& text, int32_t x, int32_t y) {
    auto label = std::make_unique<TextLabel>();
    label->text = text;
    label->x = x;
    label->y = y;
    return doc.Add(std::move(label));
}

// A relationship from `from` to `to`, placed between them.
inline Relationship* Join(VorlanDoc& doc, Table& from, Table& to,
                          RelationshipKind kind = RelationshipKind::OneToMany) {
    return CreateRelationship(doc, from, to, kind);
}

inline ClipBytes CopyBlock(VorlanDoc& doc) {
    ClipBytes bytes;
    EXPECT_TRUE(CopySelectionBlock(doc, bytes));
    return bytes;
}

inline std::vector<DiagramItem*> Selected(const VorlanDoc& doc) {
    std::vector<DiagramItem*> out;
    for (DiagramItem* item : doc.GetItems()) {
        if (item->selected) {
            out.push_back(item);
        }
    }
    return out;
}

}  // namespace vorlan::cliptest
