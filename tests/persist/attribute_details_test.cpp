// Column details of attributes and descriptions of tables travel through the file and the
// clipboard beside the plain formats, which stay byte for byte as they were.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "clipboard_test_support.h"
#include "model/relationship.h"
#include "model/table.h"
#include "model/vorlan_doc.h"
#include "persist/clip_block.h"
#include "persist/document_file.h"

namespace vorlan {
namespace {

// Dereferences the parse result directly, so the text has to be a type that ParseColumnType
// accepts.
ColumnType Type(const char* text) {
    return *ParseColumnType(text).type;
}

// Takes the details off the tables but keeps names and keys. Assigning a fresh Attribute into the
// existing object resets its other fields while its address stays, so a primaryKey pointing at it
// remains valid.
void ClearDetails(VorlanDoc& doc) {
    for (DiagramItem* item : doc.GetTables()) {
        static_cast<Table*>(item)->description.clear();
        for (auto& a : static_cast<Table*>(item)->attributes) {
            *a = Attribute(a->name);
        }
    }
}

// A dimension and a fact, some attributes with details, one name with a line break so that
// the texts block comes first.
void Build(VorlanDoc& doc) {
    auto* dim = doc.Add(std::make_unique<DimensionTable>());
    dim->id = 11;
    dim->name = "Customer";
    dim->AddAttributeNamed("customer_id");
    dim->AddAttributeNamed("name\nlong");
    dim->AddAttributeNamed("plain");
    dim->primaryKey = dim->attributes[0].get();
    auto* fact = doc.Add(std::make_unique<FactTable>());
    fact->id = 12;
    fact->AddAttributeNamed("amount");
    // The relationship goes in front of the tables, which is why the tests below find the
    // dimension at index 1 and the fact at index 2.
    CreateRelationship(doc, *dim, *fact, RelationshipKind::OneToMany);
    dim->attributes[0]->type = Type("bigint");
    dim->attributes[0]->notNull = true;
    dim->attributes[1]->type = Type("varchar(80)");
    // The line breaks, the backslash and the newline at the end would be lost or changed by
    // careless escaping, so they have to come back exactly.
    dim->attributes[1]->description = "Shown\r\non \\ invoices\n";
    fact->attributes[0]->type = Type("decimal(12,2)");
    fact->attributes[0]->description = "no type, just this";
    // The byte 0xFF cannot occur in UTF-8, so this description also shows that text is carried as
    // bytes and not converted.
    dim->description = "Who bought,\r\nkept \\ as \xFF bytes\n";
}

// Checks the details that Build set, at the given positions, which must hold a dimension and a
// fact because the casts are unchecked. The plain attribute must stay without details, and the key
// is compared by address, so it has to be the table's own attribute and not just one of the same
// name.
void ExpectDetails(const VorlanDoc& doc, size_t dimAt, size_t factAt) {
    auto* dim = static_cast<DimensionTable*>(doc.ItemAt(dimAt));
    auto* fact = static_cast<FactTable*>(doc.ItemAt(factAt));
    ASSERT_EQ(dim->attributes.size(), 3u);
    EXPECT_EQ(TypeName(dim->attributes[0]->type), "bigint");
    EXPECT_TRUE(dim->attributes[0]->notNull);
    EXPECT_EQ(TypeName(dim->attributes[1]->type), "varchar(80)");
    EXPECT_FALSE(dim->attributes[1]->notNull);
    EXPECT_EQ(dim->attributes[1]->name, "name\nlong");
    EXPECT_EQ(dim->attributes[1]->description, "Shown\r\non \\ invoices\n");
    EXPECT_FALSE(dim->attributes[2]->HasDetails());
    EXPECT_EQ(dim->primaryKey, dim->attributes[0].get());
    EXPECT_EQ(TypeName(fact->attributes[0]->type), "decimal(12,2)");
    EXPECT_EQ(fact->attributes[0]->description, "no type, just this");
    EXPECT_EQ(dim->description, "Who bought,\r\nkept \\ as \xFF bytes\n");
    EXPECT_TRUE(fact->description.empty());
}

TEST(AttributeDetailsFile, RoundTripAfterTheTextsBlock) {
    VorlanDoc doc;
    Build(doc);
    const std::string saved = SaveDocumentToBytes(doc);
    VorlanDoc loaded;
    const LoadResult result = LoadDocumentFromBytes(saved, loaded);
    ASSERT_EQ(result.status, LoadStatus::Ok);
    EXPECT_TRUE(result.note.empty());
    ExpectDetails(loaded, 1, 2);
    // Saving what was loaded must give the same bytes, which also covers the order of the entries
    // and anything ExpectDetails does not look at.
    EXPECT_EQ(SaveDocumentToBytes(loaded), saved);
}

TEST(AttributeDetailsFile, PlainPartIsTheFileWithoutDetails) {
    VorlanDoc doc;
    Build(doc);
    const std::string with = SaveDocumentToBytes(doc);
    ClearDetails(doc);
    const std::string without = SaveDocumentToBytes(doc);
    EXPECT_EQ(without.find("Vorlan Details"), std::string::npos);
    // Everything a plain reader reads (records and texts block) is unchanged; the details
    // only follow it.
    ASSERT_GT(with.size(), without.size());
    // The shorter file has to be an exact prefix of the longer one. The details then begin at once
    // with their heading line, which is 21 bytes long including its newline.
    EXPECT_EQ(with.substr(0, without.size()), without);
    EXPECT_EQ(with.substr(without.size(), 21), "Vorlan Details v1.00\n");
}

TEST(AttributeDetailsFile, DamagedBlockIsDroppedWithANote) {
    VorlanDoc doc;
    Build(doc);
    const std::string saved = SaveDocumentToBytes(doc);
    const size_t block = saved.find("Vorlan Details v1.00\n");
    ASSERT_NE(block, std::string::npos);
    // The first entry lies behind the 21 bytes of the heading line and the 4 bytes of the count.
    // Its five numbers take 20 bytes, and its texts follow them.
    const size_t entry = block + 21 + 4;
    std::vector<std::pair<std::string, std::string>> damaged;
    // The cuts begin right behind the heading line, so the block is still recognised, and they
    // take at least the last two bytes of the file.
    for (size_t cut = block + 21; cut + 1 < saved.size(); cut += 3) {
        damaged.emplace_back("cut at " + std::to_string(cut), saved.substr(0, cut));
    }
    for (size_t field = 0; field < 5; ++field) {  // ordinal, code, identity, attribute, flags
        std::string bytes = saved;
        // Flips one bit in the lowest byte of the number, so that 11, for instance, becomes 75,
        // while the length of the file stays the same.
        bytes[entry + 4 * field] ^= 0x40;
        damaged.emplace_back("field " + std::to_string(field), bytes);
    }
    std::string badType = saved;
    // The replacement has the same six characters as the original, so nothing behind it moves and
    // the type text is the only thing wrong.
    badType.replace(badType.find("bigint\n"), 6, "bigin;");
    damaged.emplace_back("type not in the set", badType);
    std::string otherSpelling = saved;
    // A type is accepted only in the spelling that saving produces, even though these letters
    // differ in case alone.
    otherSpelling.replace(otherSpelling.find("bigint\n"), 6, "BIGINT");
    damaged.emplace_back("type not in its written form", otherSpelling);
    // The table's own entry comes first: a type or flag there does not fit a table.
    std::string typedTable = saved;
    typedTable.insert(entry + 5 * 4, "bigint");
    damaged.emplace_back("a type for the table itself", typedTable);
    std::string hugeCount = saved;
    // Read with the lowest byte first, these bytes are 2147483647, far more entries than the file
    // has bytes for.
    hugeCount.replace(block + 21, 4, "\xFF\xFF\xFF\x7F");
    damaged.emplace_back("huge count", hugeCount);

    for (const auto& [what, bytes] : damaged) {
        SCOPED_TRACE(what);
        VorlanDoc loaded;
        const LoadResult result = LoadDocumentFromBytes(bytes, loaded, "f.pmo");
        // Damage here is no failed load: the status stays Ok and the note alone tells the user
        // what is gone.
        ASSERT_EQ(result.status, LoadStatus::Ok);
        EXPECT_EQ(result.note,
                  "The column details in \"f.pmo\" were damaged and have been left out.");
        ASSERT_EQ(loaded.ItemCount(), 3u);
        auto* dim = static_cast<DimensionTable*>(loaded.ItemAt(1));
        // Nothing of the block applies, everything else loads as before.
        for (const auto& a : dim->attributes) {
            EXPECT_FALSE(a->HasDetails());
        }
        EXPECT_TRUE(dim->description.empty());
        // The full name comes from the texts block, which stands before the details and so
        // survives damage to them.
        EXPECT_EQ(dim->attributes[1]->name, "name\nlong");
        EXPECT_EQ(dim->primaryKey, dim->attributes[0].get());
    }
}

TEST(AttributeDetailsFile, DamagedTextsBlockDoesNotCostTheDetails) {
    VorlanDoc doc;
    Build(doc);
    std::string saved = SaveDocumentToBytes(doc);
    // The two blocks stand or fall separately. An escape that is not known spoils the texts block,
    // so the name falls back to the plain record's "name", which ends at the line break. The
    // replacement is also 10 characters long, so the details behind it do not move.
    saved.replace(saved.find("name\\nlong"), 10, "name\\qlong");
    VorlanDoc loaded;
    ASSERT_EQ(LoadDocumentFromBytes(saved, loaded).status, LoadStatus::Ok);
    auto* dim = static_cast<DimensionTable*>(loaded.ItemAt(1));
    EXPECT_EQ(dim->attributes[1]->name, "name");
    EXPECT_EQ(dim->attributes[1]->description, "Shown\r\non \\ invoices\n");
}

// Selects everything first because only selected items are copied. A failure is recorded with
// EXPECT_TRUE, since the ASSERT macros can only be used in functions that return void.
std::vector<uint8_t> CopyAll(VorlanDoc& doc) {
    doc.SelectAll(true);
    ClipBytes block;
    EXPECT_TRUE(CopySelectionBlock(doc, block));
    return block;
}

TEST(AttributeDetailsClipboard, TravelAfterTheDeclaredTotal) {
    VorlanDoc doc;
    Build(doc);
    const std::vector<uint8_t> with = CopyAll(doc);
    ClearDetails(doc);
    const std::vector<uint8_t> without = CopyAll(doc);
    // The plain block is unchanged and declares its own size: a plain reader stops there.
    ASSERT_GT(with.size(), without.size());
    // This form of std::equal reads as many bytes from the second block as the first one has, so
    // it relies on the size check above.
    EXPECT_TRUE(std::equal(without.begin(), without.end(), with.begin()));

    VorlanDoc target;
    ASSERT_EQ(PasteBlock(target, with, Point{0, 0}), 3u);
    ExpectDetails(target, 1, 2);
    // Pasted again into the same document (its relationship goes to the front), the copies
    // get details of their own.
    ASSERT_EQ(PasteBlock(target, with, Point{0, 0}), 3u);
    // The second relationship takes index 0 and pushes the earlier items up by one: the first
    // dimension moves from 1 to 2 and its fact to 3, so the new tables are at 4 and 5.
    ExpectDetails(target, 4, 5);
    // Changing the new copy must leave the earlier one, now at index 2, as it was.
    static_cast<Table*>(target.ItemAt(4))->attributes[0]->notNull = false;
    EXPECT_TRUE(static_cast<Table*>(target.ItemAt(2))->attributes[0]->notNull);
}

TEST(AttributeDetailsClipboard, DamagedTrailerPastesThePlainItems) {
    VorlanDoc doc;
    Build(doc);
    const std::vector<uint8_t> with = CopyAll(doc);
    // The first number of the block is the size of its plain part, so the details begin at that
    // offset.
    const size_t total = size_t(cliptest::IntAt(with, 0));
    std::vector<std::vector<uint8_t>> damaged;
    // Starts one byte past the plain part, because a cut exactly there would leave an undamaged
    // block without details.
    for (size_t cut = total + 1; cut < with.size(); cut += 5) {
        damaged.emplace_back(with.begin(), with.begin() + long(cut));
    }
    // Damages one number at a time in the first eight behind the plain part. The lowest byte
    // changes by two bits, so a 0 becomes 33 and a 1 becomes 32.
    for (size_t at = total; at < total + 8 * 4; at += 4) {  // magic, count, entry fields
        auto bytes = with;
        bytes[at] ^= 0x21;
        damaged.push_back(bytes);
    }
    for (const auto& bytes : damaged) {
        VorlanDoc target;
        ASSERT_EQ(PasteBlock(target, bytes, Point{0, 0}), 3u);
        // Index 0 is the relationship, which is no table, so the cast holds only from index 1 on.
        for (size_t i = 1; i < 3; ++i) {
            for (const auto& a : static_cast<Table*>(target.ItemAt(i))->attributes) {
                EXPECT_FALSE(a->HasDetails());
            }
        }
    }
}

}  // namespace
}  // namespace vorlan
