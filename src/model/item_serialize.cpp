// The document-file records of every item kind.
#include <algorithm>
#include <memory>

#include "model/relationship.h"
#include "model/table.h"
#include "model/text_label.h"

namespace vorlan {

inline constexpr const char* kNoPrimaryKey = "---&---";

void WriteLine(Archive& archive, std::string_view text) {
    if (archive.IsStoring()) {
        archive.WriteBytes(text);
        archive.WriteBytes("\n");
    }
}

std::string ReadLine(Archive& archive) {
    return archive.IsStoring() ? std::string() : archive.ReadRawLine();
}

// A text goes into its record unchanged unless it holds an LF, which would end the line
// early and shift every following field; then only its first line goes there (the whole
// text follows after the last record).
std::string_view RecordLineOf(std::string_view text) {
    const size_t lf = text.find('\n');
    if (lf == std::string_view::npos) {
        return text;
    }
    std::string_view line = text.substr(0, lf);
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return line;
}

std::string RecordLineReadBack(std::string_view text) {
    // The reader takes one CR before the LF as part of the line end, so a record line that
    // ends in CR loses it.
    std::string_view line = RecordLineOf(text);
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return std::string(line);
}

namespace {

void WriteTextLine(Archive& archive, std::string_view text) {
    WriteLine(archive, RecordLineOf(text));
}

}  // namespace

void DiagramItem::Serialize(Archive& archive) {
    if (archive.IsStoring()) {
        archive.WriteInt32(TypeCode());
        archive.WriteInt32(id);
        archive.WriteInt32(x);
        archive.WriteInt32(y);
        return;
    }
    const int32_t storedId = archive.ReadInt32();
    x = archive.ReadInt32();
    y = archive.ReadInt32();
    if (archive.Failed()) {
        return;
    }
    id = storedId;
    RaiseNextItemId(storedId);
}

void Table::Serialize(Archive& archive) {
    DiagramItem::Serialize(archive);
    if (archive.IsStoring()) {
        archive.WriteInt32(height);
        archive.WriteInt32(headerHeight);
        WriteTextLine(archive, name);
        archive.WriteInt32(static_cast<int32_t>(attributes.size()));
        for (const auto& a : attributes) {
            WriteTextLine(archive, a->name);
        }
        return;
    }
    height = archive.ReadInt32();
    headerHeight = archive.ReadInt32();
    name = ReadLine(archive);
    const int32_t count = archive.ReadInt32();
    // Room for the usual few attributes in one allocation; never more than a few dozen or
    // than the rest of the file can hold, whatever the count says. More grow as usual.
    constexpr int32_t kReserveLimit = 64;
    if (count > 0 && !archive.Failed()) {
        attributes.reserve(
            attributes.size() +
            size_t(std::min<int64_t>({count, kReserveLimit, archive.Remaining() + 1})));
    }
    for (int32_t i = 0; i < count && !archive.Failed(); ++i) {
        // A line read at the end yields an empty text without error. One such line may
        // end a file; a count that needs more lines than the rest of the file holds is a
        // damaged file and must not add attributes without bound.
        if (archive.Remaining() <= 0 && i + 1 < count) {
            archive.ReadInt32();  // fails: the file is cut short
            return;
        }
        // AddAttributeNamed would copy the name; handing the line over saves that.
        AddAttribute(std::make_unique<Attribute>(ReadLine(archive)));
    }
}

void DimensionTable::Serialize(Archive& archive) {
    Table::Serialize(archive);
    if (archive.IsStoring()) {
        WriteTextLine(archive, primaryKey != nullptr ? std::string_view(primaryKey->name)
                                                     : std::string_view(kNoPrimaryKey));
        return;
    }
    if (archive.Failed()) {
        return;
    }
    const std::string key = ReadLine(archive);
    primaryKey = key == kNoPrimaryKey ? nullptr : FindAttribute(key);
}

void Relationship::Serialize(Archive& archive) {
    DiagramItem::Serialize(archive);
    if (archive.IsStoring()) {
        archive.WriteInt32(fromTable != nullptr ? fromTable->id : -1);
        archive.WriteInt32(PlainFromPoint().x);
        archive.WriteInt32(fromPoint.y);
        archive.WriteInt32(fromSide);
        archive.WriteInt32(toTable != nullptr ? toTable->id : -1);
        archive.WriteInt32(PlainToPoint().x);
        archive.WriteInt32(toPoint.y);
        archive.WriteInt32(toSide);
        archive.WriteInt32(PlainMidX());
        archive.WriteInt32(midY);
        // The kind comes after the middle point in the file.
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
    fromWiden = 0;  // a file holds the places of the plain width
    toWiden = 0;
}

void TextLabel::Serialize(Archive& archive) {
    DiagramItem::Serialize(archive);
    if (archive.IsStoring()) {
        archive.WriteInt32(width);
        archive.WriteInt32(height);
        WriteTextLine(archive, text);
        return;
    }
    width = archive.ReadInt32();
    height = archive.ReadInt32();
    text = ReadLine(archive);
}

}  // namespace vorlan
