// Reading and writing the whole document.
//
// A file is the header line, the item count and one record per item. Record lines end at
// the first LF, so a text holding line breaks cannot go into its record whole: the record
// gets the text's first line, and the whole texts follow in a block after the last record:
//
//   line  "Vorlan Texts v1.00"
//   int32 number of entries
//   per entry: int32 record ordinal (0 = first record), int32 type code, int32 identity,
//              int32 field (0 name or text, 1 primary key, 2 + k attribute k),
//              int32 byte length of the text, line with the text escaped
//              ("\\" for a backslash, "\n" for LF, "\r" for CR)
//   line  "End of Vorlan Texts"
//
// Readers that know only the records stop after item-count records and never see the
// block; files without such texts carry none. A block that does not fit the records just
// read, or is damaged in any way, is ignored as a whole: the texts keep their first lines.
//
// The column details of attributes, and the descriptions of tables, follow in a block of
// their own, after the texts block where there is one, and only when some attribute has
// details or some table a description:
//
//   line  "Vorlan Details v1.00"
//   int32 number of entries
//   per entry: int32 record ordinal, int32 type code, int32 identity, int32 attribute index,
//              int32 flags (1 = not null), line with the type's written form (may be empty),
//              int32 byte length of the description, line with it escaped as above
//              (attribute index -1: the table's own description, no type, flags 0)
//   line  "End of Vorlan Details"
//
// A details block that is damaged or does not fit the records is dropped as a whole; the
// load still succeeds and the document says so (DroppedDetails).
#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "model/attribute_details.h"
#include "model/item_factory.h"
#include "model/relationship.h"
#include "model/table.h"
#include "model/text_label.h"
#include "model/vorlan_doc.h"

namespace vorlan {

inline constexpr const char* kDocumentHeader = "Vorlan Document v1.00";
inline constexpr const char* kTextsHeader = "Vorlan Texts v1.00";
inline constexpr const char* kTextsEnd = "End of Vorlan Texts";
inline constexpr const char* kDetailsHeader = "Vorlan Details v1.00";
inline constexpr const char* kDetailsEnd = "End of Vorlan Details";

namespace {

enum : int32_t { kMainField = 0, kKeyField = 1, kFirstAttributeField = 2 };

struct TextEntry {
    int32_t ordinal = 0;
    int32_t code = 0;
    int32_t identity = 0;
    int32_t field = 0;
    std::string text;
};

// Whether the record line alone would not give the text back.
bool NeedsWholeText(const std::string& text) {
    return text.find('\n') != std::string::npos || (!text.empty() && text.back() == '\r');
}

std::string Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

bool Unescape(std::string_view escaped, std::string& out) {
    out.clear();
    out.reserve(escaped.size());
    for (size_t i = 0; i < escaped.size(); ++i) {
        const char c = escaped[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i == escaped.size()) {
            return false;
        }
        switch (escaped[i]) {
            case '\\':
                out += '\\';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            default:
                return false;
        }
    }
    return true;
}

void CollectTexts(const DiagramItem& item, int32_t ordinal, std::vector<TextEntry>& out) {
    auto add = [&](int32_t field, const std::string& text) {
        if (NeedsWholeText(text)) {
            out.push_back(TextEntry{ordinal, item.TypeCode(), item.id, field, text});
        }
    };
    const int32_t code = item.TypeCode();
    if (code == kLabelCode) {
        add(kMainField, static_cast<const TextLabel&>(item).text);
    } else if (IsTableCode(code)) {
        const auto& table = static_cast<const Table&>(item);
        add(kMainField, table.name);
        for (size_t k = 0; k < table.attributes.size(); ++k) {
            add(kFirstAttributeField + int32_t(k), table.attributes[k]->name);
        }
        if (code == kDimensionCode) {
            if (const Attribute* key = static_cast<const DimensionTable&>(item).primaryKey) {
                add(kKeyField, key->name);
            }
        }
    }
}

void WriteTexts(Archive& archive, const std::vector<TextEntry>& entries) {
    WriteLine(archive, kTextsHeader);
    archive.WriteInt32(int32_t(entries.size()));
    for (const TextEntry& e : entries) {
        archive.WriteInt32(e.ordinal);
        archive.WriteInt32(e.code);
        archive.WriteInt32(e.identity);
        archive.WriteInt32(e.field);
        archive.WriteInt32(int32_t(e.text.size()));
        WriteLine(archive, Escape(e.text));
    }
    WriteLine(archive, kTextsEnd);
}

// Reads the block after the records. Never reads an int32 the rest cannot hold, so a
// damaged block cannot turn a good load into a failed one.
bool ReadTextsBody(Archive& archive, std::vector<TextEntry>& entries) {
    constexpr int64_t kEntryInts = 5 * 4;
    if (archive.Remaining() < 4) {
        return false;
    }
    const int32_t count = archive.ReadInt32();
    // Each entry takes at least its five int32 and one line end.
    if (count <= 0 || count > archive.Remaining() / (kEntryInts + 1)) {
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (archive.Remaining() < kEntryInts) {
            return false;
        }
        TextEntry e;
        e.ordinal = archive.ReadInt32();
        e.code = archive.ReadInt32();
        e.identity = archive.ReadInt32();
        e.field = archive.ReadInt32();
        const int32_t length = archive.ReadInt32();
        if (length < 0 || length > archive.Remaining()) {
            return false;
        }
        if (!Unescape(ReadLine(archive), e.text) || e.text.size() != size_t(length)) {
            return false;
        }
        entries.push_back(std::move(e));
    }
    return ReadLine(archive) == kTextsEnd && !archive.Failed();
}

void WriteDetails(Archive& archive, const std::vector<DetailEntry>& entries) {
    WriteLine(archive, kDetailsHeader);
    archive.WriteInt32(int32_t(entries.size()));
    for (const DetailEntry& e : entries) {
        for (int32_t v : HeadOf(e)) {
            archive.WriteInt32(v);
        }
        WriteLine(archive, e.typeName);
        archive.WriteInt32(int32_t(e.description.size()));
        WriteLine(archive, Escape(e.description));
    }
    WriteLine(archive, kDetailsEnd);
}

// As the texts block: no int32 is read that the rest cannot hold.
bool ReadDetailsBody(Archive& archive, std::vector<DetailEntry>& entries) {
    constexpr int64_t kHeadInts = 5 * 4;
    if (archive.Remaining() < 4) {
        return false;
    }
    const int32_t count = archive.ReadInt32();
    // Each entry takes at least its six int32 and two line ends.
    if (count <= 0 || count > archive.Remaining() / (kHeadInts + 4 + 2)) {
        return false;
    }
    entries.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        if (archive.Remaining() < kHeadInts) {
            return false;
        }
        DetailEntry e;
        DetailHead head;
        for (int32_t& v : head) {
            v = archive.ReadInt32();
        }
        if (!SetHead(e, head)) {
            return false;
        }
        e.typeName = ReadLine(archive);
        if (archive.Remaining() < 4) {
            return false;
        }
        const int32_t length = archive.ReadInt32();
        if (length < 0 || length > archive.Remaining()) {
            return false;
        }
        if (!Unescape(ReadLine(archive), e.description) || e.description.size() != size_t(length)) {
            return false;
        }
        entries.push_back(std::move(e));
    }
    return ReadLine(archive) == kDetailsEnd && !archive.Failed();
}

// The next line, or an empty one at the end.
std::string NextLine(Archive& archive) {
    return archive.Remaining() > 0 ? ReadLine(archive) : std::string();
}

// The text an entry replaces, or none when the entry does not fit what was loaded.
std::string* Target(const TextEntry& e, const std::vector<DiagramItem*>& loaded) {
    if (e.ordinal < 0 || size_t(e.ordinal) >= loaded.size()) {
        return nullptr;
    }
    DiagramItem* item = loaded[size_t(e.ordinal)];
    if (item->TypeCode() != e.code || item->id != e.identity) {
        return nullptr;
    }
    if (e.code == kLabelCode) {
        return e.field == kMainField ? &static_cast<TextLabel*>(item)->text : nullptr;
    }
    if (!IsTableCode(e.code)) {
        return nullptr;
    }
    auto* table = static_cast<Table*>(item);
    if (e.field == kMainField) {
        return &table->name;
    }
    const int64_t k = int64_t(e.field) - kFirstAttributeField;
    if (k >= 0 && k < int64_t(table->attributes.size())) {
        return &table->attributes[size_t(k)]->name;
    }
    return nullptr;
}

bool Fits(const TextEntry& e, const std::vector<DiagramItem*>& loaded) {
    if (e.field == kKeyField) {
        // The key line found the key by its first line; the whole name must start with it.
        if (e.code != kDimensionCode || e.ordinal < 0 || size_t(e.ordinal) >= loaded.size() ||
            loaded[size_t(e.ordinal)]->TypeCode() != e.code ||
            loaded[size_t(e.ordinal)]->id != e.identity) {
            return false;
        }
        const Attribute* key =
            static_cast<const DimensionTable*>(loaded[size_t(e.ordinal)])->primaryKey;
        // Without one (a first line of "---&---" reads as no key) there is nothing to compare.
        return key == nullptr || RecordLineReadBack(e.text) == key->name;
    }
    const std::string* target = Target(e, loaded);
    return target != nullptr && RecordLineReadBack(e.text) == *target;
}

void ApplyTexts(std::vector<TextEntry>& entries, const std::vector<DiagramItem*>& loaded) {
    for (const TextEntry& e : entries) {
        if (!Fits(e, loaded)) {
            return;
        }
    }
    // A primary key was found by the first lines of the names; find it again by the whole
    // names once they are back.
    struct KeyName {
        std::optional<std::string> name;
        Attribute* found = nullptr;  // the key the record found, kept if the name finds none
    };
    std::unordered_map<DimensionTable*, KeyName> keyNames;
    auto keyNameOf = [&](DiagramItem* item) -> std::optional<std::string>* {
        if (item->TypeCode() != kDimensionCode) {
            return nullptr;
        }
        auto* dim = static_cast<DimensionTable*>(item);
        auto [it, added] = keyNames.try_emplace(dim);
        if (added && dim->primaryKey != nullptr) {
            it->second.name = dim->primaryKey->name;
            it->second.found = dim->primaryKey;
        }
        return &it->second.name;
    };
    for (TextEntry& e : entries) {
        DiagramItem* item = loaded[size_t(e.ordinal)];
        if (e.field == kKeyField) {
            *keyNameOf(item) = std::move(e.text);
            continue;
        }
        if (e.field >= kFirstAttributeField) {
            keyNameOf(item);
        }
        *Target(e, loaded) = std::move(e.text);
    }
    for (auto& [dim, key] : keyNames) {
        Attribute* named = key.name ? dim->FindAttribute(*key.name) : nullptr;
        dim->primaryKey = named != nullptr ? named : key.found;
    }
}

}  // namespace

void VorlanDoc::Serialize(Archive& archive) {
    if (archive.IsStoring()) {
        WriteLine(archive, kDocumentHeader);
        archive.WriteInt32(static_cast<int32_t>(items_.size()));
        std::vector<TextEntry> texts;
        std::vector<DetailEntry> details;
        int32_t ordinal = 0;
        for (const auto& item : items_) {
            item->Serialize(archive);
            CollectTexts(*item, ordinal, texts);
            CollectDetails(*item, ordinal, details);
            ++ordinal;
        }
        if (!texts.empty()) {
            WriteTexts(archive, texts);
        }
        if (!details.empty()) {
            WriteDetails(archive, details);
        }
        return;
    }
    std::vector<DiagramItem*> loaded;
    const bool isDiagram = ReadLine(archive) == kDocumentHeader;
    if (isDiagram) {
        const int32_t count = archive.ReadInt32();
        // Room for the items the rest can hold, never for more: the count may be anything.
        constexpr int64_t kLeastItemBytes = 4 * 4;
        const int64_t room = std::min<int64_t>(count, archive.Remaining() / kLeastItemBytes);
        if (room > 0) {
            loaded.reserve(size_t(room));
            ReserveIndex(size_t(room));
        }
        // Every record reads at least one int32, so a count the file cannot hold ends in
        // the stream's failure after at most a quarter of its bytes.
        try {
            for (int32_t i = 0; i < count && !archive.Failed(); ++i) {
                const int32_t code = archive.ReadInt32();
                if (archive.Failed()) {
                    break;
                }
                std::unique_ptr<DiagramItem> item = MakeItemOfType(code);
                if (!item) {
                    continue;  // unknown kinds still count as a record
                }
                item->Serialize(archive);
                if (archive.Failed()) {
                    break;
                }
                DiagramItem* raw = item.get();
                AppendLoaded(std::move(item));
                loaded.push_back(raw);  // within the room reserved above: cannot throw
            }
        } catch (...) {
            // Out of memory: whatever is in the list is indexed, so that the document stays
            // consistent until it is thrown away.
            IndexItems(loaded);
            throw;
        }
        IndexItems(loaded);
    }
    if (archive.Failed()) {
        return;  // cut short: the caller discards this document
    }
    droppedDetails_ = false;
    if (isDiagram) {
        ReadBlocks(archive, loaded);
    }
    ResolveAllLinks();
    Relayout();
}

void VorlanDoc::ReadBlocks(Archive& archive, const std::vector<DiagramItem*>& loaded) {
    std::string line = NextLine(archive);
    if (line == kTextsHeader) {
        std::vector<TextEntry> texts;
        if (ReadTextsBody(archive, texts)) {
            ApplyTexts(texts, loaded);
            line = NextLine(archive);
        } else {
            // Damaged texts must not cost the details after them.
            while (archive.Remaining() > 0 && line != kDetailsHeader) {
                line = ReadLine(archive);
            }
        }
    }
    if (line != kDetailsHeader) {
        return;
    }
    std::vector<DetailEntry> details;
    std::vector<DetailTarget> targets;
    targets.reserve(loaded.size());
    for (DiagramItem* item : loaded) {
        targets.push_back(DetailTarget{item, item->id});
    }
    droppedDetails_ = !ReadDetailsBody(archive, details) || !ApplyDetails(details, targets);
}

void VorlanDoc::ResolveAllLinks() {
    const ItemList items = GetItems();
    // Two stages ahead of the linking: first the index slots of a relationship's table
    // identities, then, once those are in the cache, the tables they name.
    constexpr size_t kSlotsAhead = 16;
    constexpr size_t kTablesAhead = 8;
    auto relationshipAt = [&](size_t i) -> const Relationship* {
        return i < items.size() && items[i]->TypeCode() == kRelationshipCode
                   ? static_cast<const Relationship*>(items[i])
                   : nullptr;
    };
    for (size_t i = 0; i < items.size(); ++i) {
        if (const Relationship* ahead = relationshipAt(i + kSlotsAhead)) {
            byId_.Prefetch(ahead->storedFromId);
            byId_.Prefetch(ahead->storedToId);
        }
        if (const Relationship* ahead = relationshipAt(i + kTablesAhead)) {
            PrefetchItem(ahead->storedFromId);
            PrefetchItem(ahead->storedToId);
        }
        items[i]->ResolveLinks();
    }
}

}  // namespace vorlan
