// The clipboard records of every item kind.
#include <string_view>

#include "model/relationship.h"
#include "model/table.h"
#include "model/text_label.h"

namespace vorlan {

namespace {

// A counted string: its 4-byte length and its bytes.
int64_t StringSize(std::string_view text) {
    return 4 + int64_t(text.size());
}

}  // namespace

// The type code leads the record, but ReadClipboard starts at the id, so the code must already be
// consumed when it is called.
void DiagramItem::WriteClipboard(ClipBlock& block) const {
    block.WriteInt(TypeCode());
    block.WriteInt(id);
    block.WriteInt(x);
    block.WriteInt(y);
}

void DiagramItem::ReadClipboard(ClipBlock& block) {
    id = block.ReadInt();
    x = block.ReadInt();
    y = block.ReadInt();
}

// Sizes are summed in 64 bits and saturate: a record too large for a block must show up as
// too large, never wrap around to a small size.
static int64_t TableRecordSize(const Table& table) {
    // The qualified call avoids virtual dispatch, which would come back here through the table's
    // own ClipboardSize. The 8 covers height and header height, the 4 the attribute count. Name
    // "Sales" with attributes "Id" and "Qty" adds 8 + 9 + 4 + 6 + 7 = 34 bytes to the base size.
    int64_t size = table.DiagramItem::ClipboardSize() + 8 + StringSize(table.name) + 4;
    for (const auto& a : table.attributes) {
        size += StringSize(a->name);
    }
    return size;
}

int32_t Table::ClipboardSize() const {
    return ClampToInt32(TableRecordSize(*this));
}

// Fields go out in the order ReadClipboard takes them back, and TableRecordSize has to count the
// same ones; change all three together.
void Table::WriteClipboard(ClipBlock& block) const {
    DiagramItem::WriteClipboard(block);
    block.WriteInt(height);
    block.WriteInt(headerHeight);
    block.WriteString(name);
    block.WriteInt(static_cast<int32_t>(attributes.size()));
    for (const auto& a : attributes) {
        block.WriteString(a->name);
    }
}

void Table::ReadClipboard(ClipBlock& block) {
    DiagramItem::ReadClipboard(block);
    height = block.ReadInt();
    headerHeight = block.ReadInt();
    name = block.ReadString();
    const int32_t count = block.ReadInt();
    // A count past the end of the block stops at the first read that fails.
    for (int32_t i = 0; i < count && !block.Failed(); ++i) {
        std::string attributeName = block.ReadString();
        // A string cut short by the end of the block is dropped rather than added as an attribute.
        if (block.Failed()) {
            break;
        }
        AddAttributeNamed(attributeName);
    }
}

int32_t DimensionTable::ClipboardSize() const {
    // The extra 4 is the key flag, which is written even when there is no primary key.
    int64_t size = TableRecordSize(*this) + 4;
    if (primaryKey != nullptr) {
        size += StringSize(primaryKey->name);
    }
    return ClampToInt32(size);
}

void DimensionTable::WriteClipboard(ClipBlock& block) const {
    Table::WriteClipboard(block);
    block.WriteBool(primaryKey != nullptr);
    if (primaryKey != nullptr) {
        // The key travels by name, since a pointer into this table's attributes would mean nothing
        // to the pasted copy.
        block.WriteString(primaryKey->name);
    }
}

void DimensionTable::ReadClipboard(ClipBlock& block) {
    // The attributes have to be read first, because the key's name is looked up among them.
    Table::ReadClipboard(block);
    if (block.ReadInt() == 1) {
        const std::string key = block.ReadString();
        if (!block.Failed()) {
            primaryKey = FindAttribute(key);
        }
    }
}

int32_t Relationship::ClipboardSize() const {
    // Eleven 4-byte integers follow the base record: four for each end, then midX, midY and kind.
    return DiagramItem::ClipboardSize() + 44;
}

void Relationship::WriteClipboard(ClipBlock& block) const {
    DiagramItem::WriteClipboard(block);
    // Tables are written as identities, with -1 for an end that has no table.
    block.WriteInt(fromTable != nullptr ? fromTable->id : -1);
    block.WriteInt(PlainFromPoint().x);
    block.WriteInt(fromPoint.y);
    block.WriteInt(fromSide);
    block.WriteInt(toTable != nullptr ? toTable->id : -1);
    block.WriteInt(PlainToPoint().x);
    block.WriteInt(toPoint.y);
    block.WriteInt(toSide);
    block.WriteInt(PlainMidX());
    block.WriteInt(midY);
    block.WriteInt(kind);
}

void Relationship::ReadClipboard(ClipBlock& block) {
    DiagramItem::ReadClipboard(block);
    // Just the identities are kept here; fromTable and toTable are left untouched, so the ends
    // still have to be resolved to tables afterwards.
    storedFromId = block.ReadInt();
    fromPoint.x = block.ReadInt();
    fromPoint.y = block.ReadInt();
    fromSide = block.ReadInt();
    storedToId = block.ReadInt();
    toPoint.x = block.ReadInt();
    toPoint.y = block.ReadInt();
    toSide = block.ReadInt();
    midX = block.ReadInt();
    midY = block.ReadInt();
    kind = block.ReadInt();
    fromWiden = 0;  // a block holds the places of the plain width
    toWiden = 0;
}

int32_t TextLabel::ClipboardSize() const {
    // The 8 covers height and width, which are written in that order, height first.
    return ClampToInt32(DiagramItem::ClipboardSize() + 8 + StringSize(text));
}

void TextLabel::WriteClipboard(ClipBlock& block) const {
    DiagramItem::WriteClipboard(block);
    block.WriteInt(height);
    block.WriteInt(width);
    block.WriteString(text);
}

void TextLabel::ReadClipboard(ClipBlock& block) {
    DiagramItem::ReadClipboard(block);
    height = block.ReadInt();
    width = block.ReadInt();
    text = block.ReadString();
}

}  // namespace vorlan
