// The document-file records of every item kind.
#include "model/relationship.h"
#include "model/table.h"
#include "model/text_label.h"

namespace vorlan {

void WriteLine(Archive& archive, std::string_view text) {
    if (archive.IsStoring()) {
        archive.WriteBytes(text);
        archive.WriteBytes("\n");
    }
}

std::string ReadLine(Archive& archive) {
    return archive.IsStoring() ? std::string() : archive.ReadRawLine();
}

void DiagramItem::Serialize(Archive& archive) {
    if (archive.IsStoring()) {
        archive.WriteInt32(TypeCode());
        archive.WriteInt32(id);
        archive.WriteInt32(x);
        archive.WriteInt32(y);
    } else {
        const int32_t storedId = archive.ReadInt32();
        x = archive.ReadInt32();
        y = archive.ReadInt32();
        if (archive.Failed()) {
            return;
        }
        id = storedId;
        RaiseNextItemId(storedId);
    }
}

void Table::Serialize(Archive& archive) {
    DiagramItem::Serialize(archive);
    if (archive.IsStoring()) {
        archive.WriteInt32(height);
        archive.WriteInt32(headerHeight);
        WriteLine(archive, name);
        archive.WriteInt32(static_cast<int32_t>(attributes.size()));
        for (const auto& a : attributes) {
            WriteLine(archive, a->name);
        }
        return;
    }
    height = archive.ReadInt32();
    headerHeight = archive.ReadInt32();
    name = ReadLine(archive);
    const int32_t count = archive.ReadInt32();
    // Each attribute line needs at least its line end, so a count the rest of the file
    // cannot hold is a damaged file: stop instead of growing without bound.
    for (int32_t i = 0; i < count && !archive.Failed(); ++i) {
        if (archive.Remaining() <= 0) {
            archive.ReadInt32();  // marks the stream as cut short
            return;
        }
        AddAttributeNamed(ReadLine(archive));
    }
}

void DimensionTable::Serialize(Archive& archive) {
    Table::Serialize(archive);
    if (archive.IsStoring()) {
        WriteLine(archive, primaryKey != nullptr ? primaryKey->name : "---&---");
        return;
    }
    if (archive.Failed()) {
        return;
    }
    const std::string key = ReadLine(archive);
    primaryKey = key == "---&---" ? nullptr : FindAttribute(key);
}

void Relationship::Serialize(Archive& archive) {
    DiagramItem::Serialize(archive);
    if (archive.IsStoring()) {
        archive.WriteInt32(fromTable != nullptr ? fromTable->id : -1);
        archive.WriteInt32(fromPoint.x);
        archive.WriteInt32(fromPoint.y);
        archive.WriteInt32(fromSide);
        archive.WriteInt32(toTable != nullptr ? toTable->id : -1);
        archive.WriteInt32(toPoint.x);
        archive.WriteInt32(toPoint.y);
        archive.WriteInt32(toSide);
        archive.WriteInt32(midX);
        archive.WriteInt32(midY);
        archive.WriteInt32(kind);
        return;
    }
    storedFromId = archive.ReadInt32();
    fromPoint.x = archive.ReadInt32();
    fromPoint.y = archive.ReadInt32();
    fromSide = archive.ReadInt32();
    storedToId = archive.ReadInt32();
    toPoint.x = archive.ReadInt32();
    toPoint.y = archive.ReadInt32();
    toSide = archive.ReadInt32();
    midX = archive.ReadInt32();
    midY = archive.ReadInt32();
    kind = archive.ReadInt32();
}

void TextLabel::Serialize(Archive& archive) {
    DiagramItem::Serialize(archive);
    if (archive.IsStoring()) {
        archive.WriteInt32(width);
        archive.WriteInt32(height);
        WriteLine(archive, text);
        return;
    }
    width = archive.ReadInt32();
    height = archive.ReadInt32();
    text = ReadLine(archive);
}

}  // namespace vorlan
