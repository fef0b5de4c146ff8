/*
 * Turns a diagram, or a list of model findings, into JSON by appending text to one string; no JSON
 * library is involved. DumpDocumentJson writes the members shared by the items, then hands tables
 * and relationships to a helper that continues the same open object, so the helpers' first member
 * starts with a comma and the caller writes the closing brace. Names and free text go through
 * JsonBytes, which falls back to an object when the bytes are not UTF-8, so a reader must accept
 * either shape there. Fixed words go straight to Quote.
 */
#include "export/dump_json.h"

#include <algorithm>
#include <cstdio>

#include "model/relationship.h"
#include "model/table.h"
#include "model/text_label.h"
#include "model/utf8.h"
#include "model/vorlan_doc.h"
#include "platform/text_codec.h"

namespace vorlan {

namespace {

// Escapes only what JSON demands and copies bytes from 0x80 up unchanged, so the input must
// already be valid UTF-8 for the result to be valid JSON.
std::string Quote(std::string_view s) {
    std::string out = "\"";
    for (char ch : s) {
        // Where char is signed, a byte such as 0xC3 would be negative and fall under the 0x20 test
        // below; the cast keeps it at 195.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
    return out;
}

const char* KindName(int32_t code) {
    switch (code) {
        case kDimensionCode:
            return "dimension";
        case kFactCode:
            return "fact";
        case kRelationshipCode:
            return "relationship";
        case kLabelCode:
            return "label";
        default:
            return "unknown";
    }
}

// Returns null for a value outside the four sides, which SideJson relies on to choose its
// fallback.
const char* SideName(int32_t side) {
    switch (side) {
        case BorderSide::Left:
            return "left";
        case BorderSide::Right:
            return "right";
        case BorderSide::Top:
            return "top";
        case BorderSide::Bottom:
            return "bottom";
        default:
            return nullptr;
    }
}

// An unrecognised side is written as a bare number, so the stored value still shows in the dump: a
// known one gives "left", a stray 9 gives 9.
std::string SideJson(int32_t side) {
    const char* name = SideName(side);
    return name != nullptr ? Quote(name) : std::to_string(side);
}

std::string PointJson(Point p) {
    return "{\"x\": " + std::to_string(p.x) + ", \"y\": " + std::to_string(p.y) + "}";
}

// Relationships refer to tables by id, the same id their items carry; an end without a table
// becomes null.
std::string TableIdJson(const Table* t) {
    return t != nullptr ? std::to_string(t->id) : "null";
}

// Appends to an object the caller has opened and will close. The order of members is part of the
// output, so moving one changes every dump that has it.
void DumpTable(const Table& table, std::string& out) {
    out += ", \"name\": " + JsonBytes(table.name);
    out += ", \"width\": " + std::to_string(table.width);
    out += ", \"height\": " + std::to_string(table.height);
    out += ", \"headerHeight\": " + std::to_string(table.headerHeight);
    out += ", \"attributes\": [";
    bool first = true;
    for (const auto& a : table.attributes) {
        out += first ? "" : ", ";
        out += JsonBytes(a->name);
        first = false;
    }
    out += "]";
    if (!table.description.empty()) {  // absent otherwise, as in older dumps
        out += ", \"description\": " + JsonBytes(table.description);
    }
    // Only tables with details carry the list, so that older dumps stay as they were.
    const bool anyDetails = std::any_of(table.attributes.begin(), table.attributes.end(),
                                        [](const auto& a) { return a->HasDetails(); });
    // Once one attribute has details, every attribute gets an entry, in the same order as
    // "attributes", so that entry i describes name i.
    if (anyDetails) {
        out += ", \"attributeDetails\": [";
        first = true;
        for (const auto& a : table.attributes) {
            out += first ? "{" : ", {";
            first = false;
            out += "\"type\": ";
            out += a->type.IsSet() ? Quote(TypeName(a->type)) : "null";
            out += ", \"notNull\": ";
            out += a->notNull ? "true" : "false";
            out += ", \"description\": " + JsonBytes(a->description) + "}";
        }
        out += "]";
    }
    // The type code decides the cast, so it must be checked first; other tables get no
    // "primaryKey" member at all, while a dimension without a key gets null.
    if (table.TypeCode() == kDimensionCode) {
        const auto& dim = static_cast<const DimensionTable&>(table);
        out += ", \"primaryKey\": ";
        out += dim.primaryKey != nullptr ? JsonBytes(dim.primaryKey->name) : "null";
    }
    // Written even when there are none, as an empty list, unlike the optional members above.
    out += ", \"inheritedKeys\": [";
    first = true;
    for (const Attribute* key : InheritedKeys(table)) {
        out += first ? "" : ", ";
        out += JsonBytes(key->name);
        first = false;
    }
    out += "]";
}

void DumpRelationship(const Relationship& rel, std::string& out) {
    out += ", \"from\": {\"table\": " + TableIdJson(rel.fromTable) +
           ", \"point\": " + PointJson(rel.fromPoint) + ", \"side\": " + SideJson(rel.fromSide) +
           "}";
    out += ", \"to\": {\"table\": " + TableIdJson(rel.toTable) +
           ", \"point\": " + PointJson(rel.toPoint) + ", \"side\": " + SideJson(rel.toSide) + "}";
    out += ", \"middle\": " + PointJson(Point{rel.midX, rel.midY});
    out += ", \"cardinality\": ";
    // The two known kinds become quoted text; another value is written as a plain number instead
    // of being dropped.
    if (rel.kind == static_cast<int32_t>(RelationshipKind::OneToMany)) {
        out += "\"1:M\"";
    } else if (rel.kind == static_cast<int32_t>(RelationshipKind::ManyToMany)) {
        out += "\"M:N\"";
    } else {
        out += std::to_string(rel.kind);
    }
}

}  // namespace

std::string JsonBytes(std::string_view bytes) {
    const std::string exact(bytes);
    if (IsValidUtf8(exact)) {
        return Quote(bytes);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        // High half first, two digits a byte: 0xE9 gives 14 and 9, hence "e9". The unsigned value
        // matters here too, since a negative one would index outside the table.
        hex += kHex[c >> 4];
        hex += kHex[c & 15];
    }
    // The bytes stay exact; beside them the text as the editor shows it.
    const QByteArray shown = FromLocal(exact).toUtf8();
    // The view points into the named byte array, which therefore has to live until Quote has
    // copied it.
    return "{\"hex\": \"" + hex +
           "\", \"text\": " + Quote(std::string_view(shown.constData(), size_t(shown.size()))) +
           "}";
}

std::string DumpDocumentJson(const VorlanDoc& document) {
    std::string out = "{\n  \"items\": [";
    bool first = true;
    for (const DiagramItem* item : document.GetItems()) {
        // The separator goes before each item except the first, so no trailing comma can arise.
        out += first ? "\n    {" : ",\n    {";
        first = false;
        const int32_t code = item->TypeCode();
        out += "\"id\": " + std::to_string(item->id);
        out += ", \"kind\": " + Quote(KindName(code));
        out += ", \"x\": " + std::to_string(item->x) + ", \"y\": " + std::to_string(item->y);
        // The casts below are unchecked and rest on the type code matching the item's class. An
        // item of another kind still appears, with just its id, kind and position.
        if (IsTableCode(code)) {
            DumpTable(static_cast<const Table&>(*item), out);
        } else if (code == kRelationshipCode) {
            DumpRelationship(static_cast<const Relationship&>(*item), out);
        } else if (code == kLabelCode) {
            const auto& label = static_cast<const TextLabel&>(*item);
            out += ", \"width\": " + std::to_string(label.width);
            out += ", \"height\": " + std::to_string(label.height);
            out += ", \"text\": " + JsonBytes(label.text);
        }
        out += "}";
    }
    // When the loop never ran, the bracket closes on the same line, giving "items": [].
    out += first ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

std::string FindingsJson(const Findings& findings) {
    // Both counts are taken from the same list that is written below, so they agree with its
    // entries.
    std::string out = "{\n  \"errors\": " + std::to_string(CountOf(findings, Severity::Error)) +
                      ",\n  \"warnings\": " + std::to_string(CountOf(findings, Severity::Warning)) +
                      ",\n  \"findings\": [";
    bool first = true;
    for (const Finding& f : findings) {
        out += first ? "\n    {" : ",\n    {";
        first = false;
        out += "\"severity\": " + Quote(SeverityName(f.severity));
        out += ", \"code\": " + Quote(f.code);
        // A negative item id marks a finding tied to no item and is written as null; 0 is an
        // ordinary id.
        out += ", \"item\": " + (f.itemId >= 0 ? std::to_string(f.itemId) : std::string("null"));
        out += ", \"message\": " + JsonBytes(f.message) + "}";
    }
    out += first ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

}  // namespace vorlan
