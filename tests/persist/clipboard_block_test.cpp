// The block codec: exact bytes of each record kind and the reading rules for damaged blocks.
#include <gtest/gtest.h>

#include "clipboard_test_support.h"

namespace vorlan {
namespace {

using cliptest::Bytes;
using cliptest::IntAt;

// The bytes are the total 57, then code 3, id 7, x 100, y 10, height 40, header height 18, the
// name, the attribute count 2, the two attribute names, the key flag 1 and the key's name. Numbers
// take 4 bytes and a text takes 4 for its length plus its characters: 4 + 16 + 8 + 5 + 4 + 5 + 6 +
// 4 + 5 = 57.
TEST(ClipboardBlock, WorkedExampleIsExactly57Bytes) {
    VorlanDoc doc;
    auto table = std::make_unique<DimensionTable>();
    table->id = 7;
    table->height = 40;
    table->headerHeight = 18;
    table->name = "D";
    table->AddAttributeNamed("a");
    table->AddAttributeNamed("bc");
    // The key points at one of the table's own attributes, so it can only be looked up after they
    // have been added.
    table->primaryKey = table->FindAttribute("a");
    table->selected = true;
    doc.Add(std::move(table));

    ClipBytes bytes;
    ASSERT_TRUE(CopySelectionBlock(doc, bytes));
    const ClipBytes expected = {
        0x39, 0,    0,    0, 0x03, 0, 0,    0,    0x07, 0, 0, 0, 0x64, 0,    0, 0, 0x0A, 0,    0, 0,
        0x28, 0,    0,    0, 0x12, 0, 0,    0,    0x01, 0, 0, 0, 0x44, 0x02, 0, 0, 0,    0x01, 0, 0,
        0,    0x61, 0x02, 0, 0,    0, 0x62, 0x63, 0x01, 0, 0, 0, 0x01, 0,    0, 0, 0x61};
    EXPECT_EQ(bytes, expected);
    // The size computed beforehand includes the 4 bytes of the total, so it must equal what was
    // really written.
    EXPECT_EQ(SelectionSize(doc), 57);
}

// The record of each kind: its size is exactly what it writes, and its fields sit where a
// reader in another process expects them.
TEST(ClipboardBlock, RecordOfEachKind) {
    VorlanDoc doc;
    auto* from = cliptest::AddDimension(doc, "From", {"k"}, "", 10, 20);
    auto* fact = cliptest::AddFact(doc, "F", 300, 40);
    fact->AddAttributeNamed("m1");
    fact->height = 77;
    fact->headerHeight = 21;
    auto* rel = cliptest::Join(doc, *from, *fact, RelationshipKind::ManyToMany);
    auto* label = cliptest::AddLabel(doc, "abc", -5, 6);
    label->width = 200;
    label->height = 90;

    struct Case {
        DiagramItem* item;
        int32_t size;
    };
    // The first 16 bytes are code, id, x and y in these records. A relationship adds eleven
    // numbers, 16 + 44 = 60, and the label adds height, width, text length and three characters,
    // 16 + 12 + 3 = 31.
    const Case cases[] = {
        {from, 16 + 8 + (4 + 4) + 4 + (4 + 1) + 4},  // no primary key: flag 0 only
        {fact, 16 + 8 + (4 + 1) + 4 + (4 + 2)},      // a fact carries no key flag
        {rel, 60},
        {label, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item->TypeCode());
        EXPECT_EQ(c.item->ClipboardSize(), c.size);
        // The writer gets exactly the declared size, so a record that is too long makes it fail
        // and one that is too short leaves its position behind.
        ClipBlockWriter writer{size_t(c.size)};
        c.item->WriteClipboard(writer);
        ASSERT_FALSE(writer.Failed());
        EXPECT_EQ(writer.Position(), size_t(c.size));
        const ClipBytes& b = writer.Bytes();
        EXPECT_EQ(IntAt(b, 0), c.item->TypeCode());
        EXPECT_EQ(IntAt(b, 4), c.item->id);
        EXPECT_EQ(IntAt(b, 8), c.item->x);
        EXPECT_EQ(IntAt(b, 12), c.item->y);
    }

    // The dimension without a key ends in the flag 0.
    ClipBlockWriter dim{size_t(from->ClipboardSize())};
    from->WriteClipboard(dim);
    EXPECT_EQ(IntAt(dim.Bytes(), dim.Bytes().size() - 4), 0);

    ClipBlockWriter r{60};
    rel->WriteClipboard(r);
    const ClipBytes& rb = r.Bytes();
    // Field i lies at 16 + 4 * i: toSide, for instance, is field 7 and starts at byte 44. The
    // order is part of the format, so a swap of two fields has to fail here.
    const int32_t fields[] = {
        from->id,       rel->fromPoint.x, rel->fromPoint.y, rel->fromSide, fact->id, rel->toPoint.x,
        rel->toPoint.y, rel->toSide,      rel->midX,        rel->midY,     1};
    for (size_t i = 0; i < std::size(fields); ++i) {
        EXPECT_EQ(IntAt(rb, 16 + 4 * i), fields[i]) << "field " << i;
    }

    ClipBlockWriter l{31};
    label->WriteClipboard(l);
    EXPECT_EQ(IntAt(l.Bytes(), 16), 90);   // height first,
    EXPECT_EQ(IntAt(l.Bytes(), 20), 200);  // then width
    EXPECT_EQ(IntAt(l.Bytes(), 24), 3);
    EXPECT_EQ(std::string(l.Bytes().begin() + 28, l.Bytes().end()), "abc");
}

TEST(ClipboardBlock, WriterNeverRunsPastItsBlock) {
    ClipBlockWriter writer{6};
    writer.WriteInt(1);
    EXPECT_FALSE(writer.Failed());
    writer.WriteString("xyz");  // 7 bytes into 2 left
    EXPECT_TRUE(writer.Failed());
    // A text is written whole or not at all. Its length would have needed 4 bytes as well, so
    // nothing is written, the position stays behind the first number, and the last two bytes keep
    // their 0xFF filling.
    EXPECT_EQ(writer.Position(), 4u);
    EXPECT_EQ(writer.Bytes()[4], 0xFF);
    EXPECT_EQ(writer.Bytes()[5], 0xFF);
}

TEST(ClipboardBlock, StringWithZeroByteIsCutButFullyConsumed) {
    Bytes b;
    // The length 5 is passed explicitly so that the zero byte and "cd" get into the block. The
    // reader returns "ab" but moves on by the declared length, to 4 + 5 = 9; stopping at the zero
    // byte would misread the 42 that follows.
    b.Str(std::string("ab\0cd", 5)).Int(42).Str("").Int(-1);
    ClipBlockReader reader{b.data};
    EXPECT_EQ(reader.ReadString(), "ab");
    EXPECT_EQ(reader.Position(), 9u);
    EXPECT_EQ(reader.ReadInt(), 42);
    EXPECT_EQ(reader.ReadString(), "");
    EXPECT_EQ(reader.ReadInt(), -1);
    EXPECT_FALSE(reader.Failed());
    EXPECT_TRUE(reader.AtEnd());
    // Reading past the end gives 0, which is also an ordinary value, so only Failed() tells the
    // two apart.
    EXPECT_EQ(reader.ReadInt(), 0);
    EXPECT_TRUE(reader.Failed());
    EXPECT_EQ(reader.ReadString(), "");
}

TEST(ClipboardBlock, ReaderRefusesBadStringLengths) {
    // Five characters follow the length, so 6 is the first value that is too large. The negative
    // values would become huge if taken as unsigned, and INT32_MAX would overflow a 32-bit sum of
    // position and length.
    const int32_t lengths[] = {-1, INT32_MIN, 6, INT32_MAX};
    for (int32_t length : lengths) {
        SCOPED_TRACE(length);
        Bytes b;
        b.Int(length).Raw({'a', 'b', 'c', 'd', 'e'});
        ClipBlockReader reader{b.data};
        EXPECT_EQ(reader.ReadString(), "");
        EXPECT_TRUE(reader.Failed());
        // A failed read moves the reader to the end, so a loop that runs until the end stops as
        // well.
        EXPECT_TRUE(reader.AtEnd());
    }
    // A limit below the data is honoured too.
    Bytes b;
    b.Str("abcde");
    ClipBlockReader limited{b.data};
    // The text needs 4 + 5 = 9 bytes. The limit of 8 leaves four for the characters, although the
    // fifth is there in the data.
    limited.LimitTo(8);
    EXPECT_EQ(limited.ReadString(), "");
    EXPECT_TRUE(limited.Failed());
}

// A well-formed block of a dimension table and a label, then damage of several kinds. The
// expected count is how many whole items survive.
TEST(ClipboardBlock, DamagedBlocksPasteOnlyWholeItems) {
    // The count is a parameter apart from the two attributes that are really written, so that a
    // row below can declare a count that is false.
    auto dimension = [](Bytes& b, int32_t attributeCount) {
        b.Int(3).Int(7).Int(100).Int(10).Int(40).Int(18).Str("D").Int(attributeCount);
        b.Str("a").Str("bc").Int(1).Str("a");
    };
    auto label = [](Bytes& b) { b.Int(6).Int(8).Int(0).Int(0).Int(30).Int(40).Str("note"); };

    Bytes good;
    // Holds the place of the total, which Total() fills in once the size is known. The dimension
    // then ends at byte 57 and the label at 89.
    good.Int(0);
    dimension(good, 2);
    const int32_t firstEnd = int32_t(good.data.size());
    label(good);
    good.Total();
    const int32_t fullSize = int32_t(good.data.size());

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t expected;
    };
    std::vector<Case> cases;
    cases.push_back({"intact", good.data, 2});
    // The changes are made to copies, so the good block stays intact for the following rows. Here
    // the total says 1089 while there are 89 bytes, and the real end of the data counts.
    cases.push_back({"total larger than the data", Bytes(good).SetTotal(fullSize + 1000).data, 2});
    cases.push_back({"total ends after the first record", Bytes(good).SetTotal(firstEnd).data, 1});
    cases.push_back({"total ends inside the label", Bytes(good).SetTotal(fullSize - 1).data, 1});
    cases.push_back({"total inside the first record", Bytes(good).SetTotal(20).data, 0});
    cases.push_back({"total 4: an empty copy", Bytes(good).SetTotal(4).data, 0});
    cases.push_back({"total 0", Bytes(good).SetTotal(0).data, 0});
    cases.push_back({"negative total", Bytes(good).SetTotal(-57).data, 0});
    // The total still says 89 but only 87 bytes are left, so the label loses the end of its text
    // and is dropped whole.
    cases.push_back({"data cut inside the label",
                     std::vector<uint8_t>(good.data.begin(), good.data.begin() + fullSize - 2), 1});
    cases.push_back({"three bytes only", {0x39, 0, 0}, 0});
    cases.push_back({"nothing at all", {}, 0});
    {
        Bytes b;
        b.Int(0);
        dimension(b, INT32_MAX);  // far more attributes than there are bytes
        b.Total();
        cases.push_back({"attribute count past the end", b.data, 0});
    }
    {
        Bytes b;
        // A negative count is taken as no attributes. The 0 behind it is then read as the key
        // flag, which makes the record complete.
        b.Int(0).Int(3).Int(7).Int(0).Int(0).Int(40).Int(18).Str("D").Int(-3).Int(0);
        b.Total();
        cases.push_back({"negative attribute count reads none", b.data, 1});
    }
    {
        Bytes b;
        b.Int(0).Int(3).Int(7).Int(0).Int(0).Int(40).Int(18).Int(INT32_MAX);
        b.Total();
        cases.push_back({"huge name length", b.data, 0});
    }
    {
        Bytes b;
        // After the total, the three numbers at offsets 4, 8 and 12 match no kind of item, so the
        // search goes on and finds the label at 16.
        b.Int(0).Int(99).Int(-1).Int(2);  // unknown codes are passed over 4 bytes at a time
        label(b);
        b.Raw({1, 2, 3});  // a trailing fragment is no record
        b.Total();
        cases.push_back({"unknown codes and a trailing fragment", b.data, 1});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VorlanDoc doc;
        EXPECT_EQ(PasteBlock(doc, c.bytes, Point{}), c.expected);
        // The document is checked as well as the returned count, so an item that was only half
        // read cannot have slipped in.
        EXPECT_EQ(doc.ItemCount(), c.expected);
    }
}

TEST(ClipboardBlock, DamagedItemsAreWholeWhenPasted) {
    // The intact dimension of a block cut inside the label keeps all its attributes and key.
    Bytes b;
    b.Int(0).Int(3).Int(7).Int(100).Int(10).Int(40).Int(18).Str("D").Int(2).Str("a").Str("bc");
    // The label stops after its height, with width and text absent. Total() is called afterwards,
    // so the declared size agrees with the data and only reading the label itself can reveal the
    // damage.
    b.Int(1).Str("a").Int(6).Int(8).Int(0).Int(0).Int(30);
    b.Total();
    VorlanDoc doc;
    ASSERT_EQ(PasteBlock(doc, b.data, Point{}), 1u);
    // The type is checked at run time here, so a wrong kind of item ends the test instead of being
    // read as a dimension.
    auto* table = dynamic_cast<DimensionTable*>(doc.ItemAt(0));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->name, "D");
    ASSERT_EQ(table->attributes.size(), 2u);
    EXPECT_EQ(table->attributes[1]->name, "bc");
    ASSERT_NE(table->primaryKey, nullptr);
    EXPECT_EQ(table->primaryKey->name, "a");
}

TEST(ClipboardBlock, KeyFlagAndKeyNameRules) {
    struct Case {
        int32_t flag;
        const char* key;
        const char* expectedKey;  // nullptr: no primary key
    };
    // Only the flag 1 is followed by a key name. A name that no attribute has, "zz", leaves the
    // table without a key but does not cost the table. With the flag 2 no name is written, so a
    // reader that expected one would run past the end and lose the item.
    const Case cases[] = {
        {1, "bc", "bc"}, {1, "zz", nullptr}, {0, nullptr, nullptr}, {2, nullptr, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        Bytes b;
        b.Int(0).Int(3).Int(7).Int(0).Int(0).Int(40).Int(18).Str("D").Int(2).Str("a").Str("bc");
        b.Int(c.flag);
        if (c.key != nullptr) {
            b.Str(c.key);
        }
        b.Total();
        VorlanDoc doc;
        ASSERT_EQ(PasteBlock(doc, b.data, Point{}), 1u);
        auto* table = static_cast<DimensionTable*>(doc.ItemAt(0));
        if (c.expectedKey == nullptr) {
            EXPECT_EQ(table->primaryKey, nullptr);
        } else {
            ASSERT_NE(table->primaryKey, nullptr);
            EXPECT_EQ(table->primaryKey->name, c.expectedKey);
        }
    }
}

}  // namespace
}  // namespace vorlan
