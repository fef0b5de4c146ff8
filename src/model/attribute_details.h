#pragma once

// The column details of attributes (type, not-null flag, description) as the file block and
// the clipboard carry them: one entry per attribute that has any, found again by the position
// of its item among the records and of the attribute in its table. Both carriers write and
// check the same entries, so a detail cannot travel one way and not the other.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vorlan {

class Attribute;
class DiagramItem;

// The attribute place of an entry that holds the table's own description (no type, no flag).
inline constexpr int32_t kTableEntry = -1;

struct DetailEntry {
    int32_t ordinal = 0;    // the item's record among those written (0 = first)
    int32_t code = 0;       // its type code
    int32_t identity = 0;   // its identity when written
    int32_t attribute = 0;  // the attribute's place in the table's list, or kTableEntry
    std::string typeName;   // the written form of the type, empty for none
    bool notNull = false;
    std::string description;
};

// The integers that lead every entry in both carriers: ordinal, code, identity, attribute
// and flags (1 = not null).
using DetailHead = std::array<int32_t, 5>;
DetailHead HeadOf(const DetailEntry& e);
// Takes the integers back; false when the flags are not 0 or 1.
bool SetHead(DetailEntry& e, const DetailHead& head);

// Adds the entries of one item: its description, if any, then its attributes' (none for items
// that are not tables).
void CollectDetails(const DiagramItem& item, int32_t ordinal, std::vector<DetailEntry>& out);

// An item that entries may refer to, with the identity it was written under.
struct DetailTarget {
    DiagramItem* item = nullptr;
    int32_t identity = 0;
};

// Applies every entry when all of them fit the targets (the ordinal, kind, identity and
// attribute exist, the type parses); otherwise changes nothing and returns false.
bool ApplyDetails(const std::vector<DetailEntry>& entries, std::span<const DetailTarget> targets);

}  // namespace vorlan
