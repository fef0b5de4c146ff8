// The bytes of the document file and the rules of loading it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/relationship.h"
#include "model/table.h"
#include "model/text_label.h"
#include "model/vorlan_doc.h"
#include "persist/document_file.h"

namespace vorlan {
namespace {

// Builds file bytes field by field.
struct Bytes {
    std::string s;
    // Stores the low byte first, so 3 becomes 03 00 00 00. Going through uint32_t keeps the shifts
    // well defined for negative values; -1 comes out as four FF bytes.
    Bytes& Int(int32_t v) {
        const auto u = uint32_t(v);
        for (int i = 0; i < 4; ++i) {
            s += char((u >> (8 * i)) & 0xFF);
        }
        return *this;
    }
    // Text is stored without a length, so the terminator alone tells the loader where it stops.
    // Tests pass CR LF or an empty end to vary that; a text holding its own LF would be read back
    // as two lines.
    Bytes& Line(std::string_view text, std::string_view end = "\n") {
        s.append(text).append(end);
        return *this;
    }
    Bytes& Header() { return Line("Vorlan Document v1.00"); }
    // These four integers open the records of all the item kinds built here. A code the loader
    // does not know is followed by none of the other three, so tests write such codes with a bare
    // Int.
    Bytes& Common(int32_t code, int32_t id, int32_t x, int32_t y) {
        return Int(code).Int(id).Int(x).Int(y);
    }
    // Height 30, header height 20, the name, then an attribute count of zero. A fact table has no
    // primary key line, unlike a dimension; writing one here would shift the start of the next
    // record.
    Bytes& Fact(int32_t id, std::string_view name) {
        return Common(kFactCode, id, 1, 2).Int(30).Int(20).Line(name).Int(0);
    }
    // Fifteen integers, 60 bytes, and no text. Each end is an identity, a point and a side: the
    // From end gets (1, 2) and side 1, the To end (3, 4) and side 0. The middle (5, 6) and the
    // kind follow.
    Bytes& Relationship(int32_t id, int32_t from, int32_t to, int32_t kind = 0) {
        Common(kRelationshipCode, id, 100, 10);
        return Int(from).Int(1).Int(2).Int(1).Int(to).Int(3).Int(4).Int(0).Int(5).Int(6).Int(kind);
    }
    Bytes& Label(int32_t id, std::string_view text) {
        return Common(kLabelCode, id, 7, 8).Int(150).Int(60).Line(text);
    }
};

LoadResult Load(const std::string& bytes, VorlanDoc& doc) {
    return LoadDocumentFromBytes(bytes, doc, "test.pmo");
}

template <typename T>
T* As(DiagramItem* item) {
    // A wrong kind is reported but does not stop the test, because the ASSERT macros cannot be
    // used in a function that returns a value. The caller then holds null and must check it before
    // use if the kind is in doubt.
    auto* typed = dynamic_cast<T*>(item);
    EXPECT_NE(typed, nullptr);
    return typed;
}

// The worked example: [relationship 2, dimension 0, fact 1].
std::string ExampleBytes(int32_t toTable = 1) {
    Bytes b;
    b.Header().Int(3);
    b.Int(5).Int(2).Int(100).Int(10);
    // From table 0 at (245, 57) on side 1, which is Right; To table at (385, 41) on side 0, which
    // is Left. The middle (315, 49) is halfway: (245 + 385) / 2 and (57 + 41) / 2. The last zero
    // is the kind.
    b.Int(0).Int(245).Int(57).Int(1).Int(toTable).Int(385).Int(41).Int(0).Int(315).Int(49).Int(0);
    b.Int(3).Int(0).Int(120).Int(30).Int(74).Int(22);
    b.Line("Dimension1").Int(2).Line("Attribute1").Line("Attribute2");
    // The primary key is stored as the name of one of the attributes, not as an index, so this
    // line repeats the first attribute's text.
    b.Line("Attribute1");
    b.Int(4).Int(1).Int(400).Int(20).Int(42).Int(22).Line("Fact1").Int(0);
    return b.s;
}

TEST(DocumentFormat, EmptyDocumentIsHeaderThenZero) {
    VorlanDoc doc;
    // The length is given because the literal holds zero bytes and would otherwise end at the
    // first one: 21 header characters, the LF and a four-byte count make 26.
    EXPECT_EQ(SaveDocumentToBytes(doc), std::string("Vorlan Document v1.00\n\0\0\0\0", 26));
}

TEST(DocumentFormat, ExampleIsWrittenByteForByte) {
    VorlanDoc doc;
    auto dim = std::make_unique<DimensionTable>();
    dim->id = 0;
    dim->name = "Dimension1";
    dim->x = 120;
    dim->y = 30;
    dim->height = 74;
    dim->headerHeight = 22;
    dim->AddAttributeNamed("Attribute1");
    dim->AddAttributeNamed("Attribute2");
    dim->primaryKey = dim->attributes[0].get();
    auto fact = std::make_unique<FactTable>();
    fact->id = 1;
    fact->name = "Fact1";
    fact->x = 400;
    fact->y = 20;
    fact->height = 42;
    fact->headerHeight = 22;
    auto rel = std::make_unique<Relationship>();
    rel->id = 2;
    // The raw pointers stay valid after the tables are moved into the document below, since moving
    // a unique_ptr does not move the object it owns.
    rel->SetFromTable(dim.get());
    rel->SetToTable(fact.get());
    rel->fromPoint = {245, 57};
    rel->fromSide = BorderSide::Right;
    rel->toPoint = {385, 41};
    rel->toSide = BorderSide::Left;
    rel->midX = 315;
    rel->midY = 49;
    doc.AddItem(std::move(dim));
    doc.AddItem(std::move(fact));
    // Added last but expected first in the bytes: the document puts relationships at the front of
    // its list and other items at the back.
    Relationship* r = doc.Add(std::move(rel));

    const std::string bytes = SaveDocumentToBytes(doc);
    EXPECT_EQ(bytes, ExampleBytes());
    EXPECT_EQ(bytes.substr(0, 26), std::string("Vorlan Document v1.00\n\x03\0\0\0", 26));

    // Without a To table the To identity is written as -1.
    r->SetToTable(nullptr);
    const std::string unlinked = SaveDocumentToBytes(doc);
    EXPECT_EQ(unlinked, ExampleBytes(-1));
    // The To identity is the ninth integer of the first record, after code, identity, x, y, the
    // From identity, its point and its side. It therefore starts at 26 + 4 * 8 = 58.
    EXPECT_EQ(unlinked.substr(26 + 4 * 8, 4), "\xFF\xFF\xFF\xFF");
}

TEST(DocumentFormat, ExampleLoadsToTheDescribedDiagram) {
    // The counters are shared by all documents in the process, so other tests may have moved them.
    // Only the difference from this starting value can be checked.
    const int32_t dimensionsBefore = Counters::DimensionCounter;
    VorlanDoc doc;
    const LoadResult result = Load(ExampleBytes(), doc);
    ASSERT_EQ(result.status, LoadStatus::Ok);
    EXPECT_TRUE(result.message.empty());
    EXPECT_FALSE(doc.IsModified());
    ASSERT_EQ(doc.ItemCount(), 3u);

    auto* rel = As<Relationship>(doc.ItemAt(0));
    auto* dim = As<DimensionTable>(doc.ItemAt(1));
    auto* fact = As<FactTable>(doc.ItemAt(2));
    ASSERT_TRUE(rel && dim && fact);
    EXPECT_EQ(rel->id, 2);
    EXPECT_EQ(dim->id, 0);
    EXPECT_EQ(fact->id, 1);
    EXPECT_EQ(rel->fromTable, dim);
    EXPECT_EQ(rel->toTable, fact);
    EXPECT_EQ(dim->outgoing, RelationshipList{rel});
    EXPECT_EQ(fact->incoming, RelationshipList{rel});
    EXPECT_EQ((Point{rel->fromPoint.x, rel->toPoint.x}), (Point{245, 385}));
    EXPECT_EQ(rel->midY, 49);
    EXPECT_EQ(rel->toSide, BorderSide::Left);
    EXPECT_EQ(dim->name, "Dimension1");
    ASSERT_EQ(dim->attributes.size(), 2u);
    EXPECT_EQ(dim->primaryKey, dim->attributes[0].get());
    EXPECT_EQ((Point{dim->height, dim->headerHeight}), (Point{74, 22}));
    EXPECT_EQ(fact->name, "Fact1");
    // The fact table's own record has no attributes. The key is found by way of the incoming
    // relationship, so this fails if loading restores the ends without the tables' lists.
    const auto inherited = InheritedKeys(*fact);
    ASSERT_EQ(inherited.size(), 1u);
    EXPECT_EQ(inherited[0]->name, "Attribute1");
    for (DiagramItem* item : doc.GetItems()) {
        EXPECT_FALSE(item->selected);
    }
    // Compared with "greater than" rather than 3, as earlier items in the same process may already
    // have pushed the counter further.
    EXPECT_GT(Counters::NextItemId, 2);
    // Names are read, not made, but the default-name counter still advances.
    EXPECT_EQ(Counters::DimensionCounter, dimensionsBefore + 1);
}

TEST(DocumentFormat, LoadingThenSavingGivesTheSameBytesWhenOneRelationship) {
    VorlanDoc doc;
    ASSERT_EQ(Load(ExampleBytes(), doc).status, LoadStatus::Ok);
    EXPECT_EQ(SaveDocumentToBytes(doc), ExampleBytes());
}

TEST(DocumentFormat, RelationshipsComeBackReversedOtherItemsInOrder) {
    Bytes b;
    // Both relationships stand before the tables they name, so their ends cannot be resolved while
    // their own records are being read; that has to wait until the tables exist.
    b.Header().Int(5).Relationship(11, 20, 21).Relationship(12, 21, 20).Fact(20, "A");
    b.Label(22, "note").Fact(21, "B");
    VorlanDoc doc;
    ASSERT_EQ(Load(b.s, doc).status, LoadStatus::Ok);
    std::vector<int32_t> ids;
    for (DiagramItem* item : doc.GetItems()) {
        ids.push_back(item->id);
    }
    // Each relationship read goes to the front: 11 gives [11], then 12 gives [12, 11]. Tables and
    // labels are appended in file order, so 20, 22, 21 follow.
    EXPECT_EQ(ids, (std::vector<int32_t>{12, 11, 20, 22, 21}));
    // The label's record gives the width before the height.
    const auto* label = static_cast<const TextLabel*>(doc.ItemAt(3));
    EXPECT_EQ(label->x, 7);
    EXPECT_EQ(label->y, 8);
    EXPECT_EQ(label->width, 150);
    EXPECT_EQ(label->height, 60);
    EXPECT_EQ(label->text, "note");

    // Saving writes the new order, so the next load reverses the relationships back.
    VorlanDoc again;
    ASSERT_EQ(Load(SaveDocumentToBytes(doc), again).status, LoadStatus::Ok);
    EXPECT_EQ(again.ItemAt(0)->id, 11);
    EXPECT_EQ(again.ItemAt(1)->id, 12);
    // Two loads reverse the relationships twice, which restores the first order, and with it the
    // first bytes.
    EXPECT_EQ(SaveDocumentToBytes(again), b.s);
}

TEST(DocumentFormat, HeaderMustMatchTheWholeLine) {
    const std::string rest = Bytes().Int(1).Label(1, "x").s;
    struct Case {
        std::string header;
        LoadStatus status;
        size_t items;
    };
    // A single CR before the LF belongs to the line end and is dropped. A second CR, a space on
    // either side or a change of letter case makes it a different line. The same label record
    // follows in each case, so the item count shows whether anything after the header was read.
    const Case cases[] = {
        {"Vorlan Document v1.00\n", LoadStatus::Ok, 1},
        {"Vorlan Document v1.00\r\n", LoadStatus::Ok, 1},
        {"Vorlan Document v1.00 \n", LoadStatus::NotDiagram, 0},
        {"Vorlan Document v1.01\n", LoadStatus::NotDiagram, 0},
        {"vorlan document v1.00\n", LoadStatus::NotDiagram, 0},
        {" Vorlan Document v1.00\n", LoadStatus::NotDiagram, 0},
        {"Vorlan Document v1.00\r\r\n", LoadStatus::NotDiagram, 0},
        {"\n", LoadStatus::NotDiagram, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        VorlanDoc doc;
        const LoadResult result = Load(c.header + rest, doc);
        EXPECT_EQ(result.status, c.status);
        EXPECT_TRUE(result.message.empty());
        EXPECT_EQ(doc.ItemCount(), c.items);
        EXPECT_FALSE(doc.IsModified());
    }
    VorlanDoc empty;
    EXPECT_EQ(Load("", empty).status, LoadStatus::NotDiagram);
}

TEST(DocumentFormat, ZeroOrNegativeItemCountReadsNothingMore) {
    // The count is signed, so INT32_MIN must not turn into a huge unsigned number of records. The
    // label bytes left over are ignored and are no error.
    for (int32_t count : {0, -1, INT32_MIN}) {
        VorlanDoc doc;
        const std::string bytes = Bytes().Header().Int(count).Label(1, "ignored").s;
        EXPECT_EQ(Load(bytes, doc).status, LoadStatus::Ok) << count;
        EXPECT_EQ(doc.ItemCount(), 0u);
    }
}

TEST(DocumentFormat, UnknownTypeCodeCountsAsARecordAndReadsNothing) {
    // The unknown code is one record; the label after it is the second.
    VorlanDoc two;
    // Code 99 uses up one of the two records and just its own four bytes, so the next read starts
    // exactly at the label's code.
    ASSERT_EQ(Load(Bytes().Header().Int(2).Int(99).Label(5, "kept").s, two).status, LoadStatus::Ok);
    ASSERT_EQ(two.ItemCount(), 1u);
    EXPECT_EQ(As<TextLabel>(two.ItemAt(0))->text, "kept");

    // With a count of one, the label's bytes are never read.
    VorlanDoc one;
    ASSERT_EQ(Load(Bytes().Header().Int(1).Int(kTableCode).Label(5, "x").s, one).status,
              LoadStatus::Ok);
    EXPECT_EQ(one.ItemCount(), 0u);

    // Codes of the abstract kinds and others run into the end of the file.
    VorlanDoc cut;
    // Three records are promised but only two integers follow. Neither takes more than its own
    // four bytes, so the third code is the read that runs out.
    EXPECT_EQ(Load(Bytes().Header().Int(3).Int(kItemCode).Int(0).s, cut).status,
              LoadStatus::CutShort);
}

TEST(DocumentFormat, PrimaryKeyLineRules) {
    struct Case {
        std::vector<std::string> attributes;
        std::string keyLine;
        int expectedIndex;  // -1: no primary key
    };
    // The marker "---&---" stands for no key and wins even over an attribute with that very name.
    // Any other line is compared exactly, including letter case, and a name that matches nothing
    // leaves the key null without failing the load.
    const Case cases[] = {
        {{"a", "b"}, "b", 1},
        {{"a", "b"}, "---&---", -1},
        {{"---&---"}, "---&---", -1},
        {{"k", "k"}, "k", 0},  // the first of two equal names
        {{"a"}, "missing", -1},
        {{"a"}, "A", -1},
        {{}, "a", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyLine);
        Bytes b;
        b.Header().Int(1).Common(kDimensionCode, 3, 0, 0).Int(50).Int(20).Line("D");
        b.Int(int32_t(c.attributes.size()));
        for (const auto& a : c.attributes) {
            b.Line(a);
        }
        b.Line(c.keyLine);
        VorlanDoc doc;
        ASSERT_EQ(Load(b.s, doc).status, LoadStatus::Ok);
        auto* dim = As<DimensionTable>(doc.ItemAt(0));
        ASSERT_EQ(dim->attributes.size(), c.attributes.size());
        EXPECT_EQ(dim->primaryKey,
                  c.expectedIndex < 0 ? nullptr : dim->attributes[size_t(c.expectedIndex)].get());
    }
}

TEST(DocumentFormat, ZeroOrNegativeAttributeCountReadsNoLines) {
    for (int32_t count : {0, -5}) {
        Bytes b;
        b.Header().Int(1).Common(kDimensionCode, 3, 0, 0).Int(50).Int(20).Line("D").Int(count);
        b.Line("key");
        VorlanDoc doc;
        ASSERT_EQ(Load(b.s, doc).status, LoadStatus::Ok) << count;
        auto* dim = As<DimensionTable>(doc.ItemAt(0));
        EXPECT_TRUE(dim->attributes.empty());
        EXPECT_EQ(dim->primaryKey, nullptr);
    }
}

TEST(DocumentFormat, LinesEndAtLfOrCrLfAndAtTheEndOfTheFile) {
    Bytes b;
    b.Header().Int(2).Common(kDimensionCode, 3, 0, 0).Int(50).Int(20).Line("Dim", "\r\n");
    // The attribute "c" ends in LF and the key line "c" in CR LF. They match only because the
    // whole line end is removed from both. Leaving a byte of it unread would also shift the
    // integers of the label record that follows.
    b.Int(2).Line("a\rb", "\r\n").Line("c", "\n").Line("c", "\r\n");
    b.Common(kLabelCode, 4, 0, 0).Int(10).Int(10).Line("no line end", "");
    VorlanDoc doc;
    ASSERT_EQ(Load(b.s, doc).status, LoadStatus::Ok);
    auto* dim = As<DimensionTable>(doc.ItemAt(0));
    EXPECT_EQ(dim->name, "Dim");
    ASSERT_EQ(dim->attributes.size(), 2u);
    EXPECT_EQ(dim->attributes[0]->name, "a\rb");  // a lone CR is text
    EXPECT_EQ(dim->primaryKey, dim->attributes[1].get());
    EXPECT_EQ(As<TextLabel>(doc.ItemAt(1))->text, "no line end");

    // A record whose last line is missing entirely still loads: that line is empty.
    VorlanDoc bare;
    // The record stops right after its height, so the text line is read at the very end of the
    // file. An integer missing at the same place would make the load fail.
    ASSERT_EQ(
        Load(Bytes().Header().Int(1).Common(kLabelCode, 4, 0, 0).Int(1).Int(1).s, bare).status,
        LoadStatus::Ok);
    EXPECT_EQ(As<TextLabel>(bare.ItemAt(0))->text, "");
}

TEST(DocumentFormat, RelationshipEndsResolveOnlyToTables) {
    Bytes b;
    b.Header().Int(4);
    // Relationship 10 runs from fact 30 to nothing, and 11 from label 31 to the unused identity
    // 999. Loading reverses them, so 11 is at index 0 below.
    b.Relationship(10, 30, -1, 7).Relationship(11, 31, 999).Fact(30, "F").Label(31, "L");
    VorlanDoc doc;
    ASSERT_EQ(Load(b.s, doc).status, LoadStatus::Ok);
    auto* toLabel = As<Relationship>(doc.ItemAt(0));
    auto* fromFact = As<Relationship>(doc.ItemAt(1));
    EXPECT_EQ(toLabel->id, 11);
    EXPECT_EQ(toLabel->fromTable, nullptr);  // identity of a label
    EXPECT_EQ(toLabel->toTable, nullptr);    // identity nobody has
    EXPECT_EQ(fromFact->fromTable, doc.ItemAt(2));
    EXPECT_EQ(fromFact->toTable, nullptr);
    EXPECT_EQ(fromFact->kind, 7);  // kept as stored
    // Gathering the fields in file order lets one comparison catch a swapped pair. The values are
    // the ones the Relationship builder writes, without the table identities.
    EXPECT_EQ((std::vector<int32_t>{fromFact->fromPoint.x, fromFact->fromPoint.y,
                                    fromFact->fromSide, fromFact->toPoint.x, fromFact->toPoint.y,
                                    fromFact->toSide, fromFact->midX, fromFact->midY}),
              (std::vector<int32_t>{1, 2, 1, 3, 4, 0, 5, 6}));
    EXPECT_EQ((Point{fromFact->x, fromFact->y}), (Point{100, 10}));
}

TEST(DocumentFormat, LoadedIdentitiesRaiseTheItemCounter) {
    // Taken relative to the counter so that the identity is above everything handed out so far,
    // whatever tests ran before.
    const int32_t high = Counters::NextItemId + 1000;
    VorlanDoc doc;
    ASSERT_EQ(Load(Bytes().Header().Int(2).Label(0, "L").Fact(high, "F").s, doc).status,
              LoadStatus::Ok);
    EXPECT_EQ(doc.ItemAt(0)->id, 0);  // a low identity is kept and lowers nothing
    EXPECT_EQ(doc.ItemAt(1)->id, high);
    EXPECT_EQ(Counters::NextItemId, high + 1);
    // A new item takes its identity from the counter on construction. Had loading not raised the
    // counter, this label could later collide with the loaded fact table.
    TextLabel fresh;
    EXPECT_GT(fresh.id, high);
}

TEST(DocumentFormat, DefaultNameCountersAdvancePerItemRead) {
    const int32_t dims = Counters::DimensionCounter;
    const int32_t attrs = Counters::AttributeCounter;
    const int32_t labels = Counters::LabelCounter;
    Bytes b;
    b.Header().Int(4);
    for (int32_t i = 0; i < 3; ++i) {
        // The second "a" is the key line. It selects the existing attribute and creates none, so
        // the attribute counter moves by three and not six.
        b.Common(kDimensionCode, i, 0, 0).Int(0).Int(0).Line("D").Int(1).Line("a").Line("a");
    }
    b.Label(3, "L");
    VorlanDoc doc;
    ASSERT_EQ(Load(b.s, doc).status, LoadStatus::Ok);
    EXPECT_EQ(Counters::DimensionCounter, dims + 3);
    EXPECT_EQ(Counters::AttributeCounter, attrs + 3);
    EXPECT_EQ(Counters::LabelCounter, labels + 1);
    // The three tables read have moved the counter to dims + 3; constructing one more advances it
    // to dims + 4 before the name is made from it.
    EXPECT_EQ(DimensionTable().name, "Dimension" + std::to_string(dims + 4));
}

TEST(DocumentFormat, EveryKindRoundTripsItsFields) {
    VorlanDoc doc;
    auto* dim = doc.Add(std::make_unique<DimensionTable>());
    dim->AddAttributeNamed("");
    // A byte above 0x7F and a tab must come back unchanged: names are raw bytes up to the line
    // end, with no character conversion.
    dim->AddAttributeNamed("key \xE9\t");
    dim->primaryKey = dim->attributes[1].get();
    dim->x = -5;
    dim->y = INT32_MAX;
    auto* label = doc.Add(std::make_unique<TextLabel>());
    label->text = "";
    label->width = INT32_MIN;
    // Only the From end gets a table. The To end is saved as -1 and must load as null again, or
    // the second save would differ from the first.
    auto* rel = doc.Add(std::make_unique<Relationship>());
    rel->SetFromTable(dim);
    rel->kind = 1;
    const std::string saved = SaveDocumentToBytes(doc);

    VorlanDoc loaded;
    ASSERT_EQ(Load(saved, loaded).status, LoadStatus::Ok);
    // Comparing whole files covers fields not checked one by one below. It works because there is
    // a single relationship; two would come back in reverse order.
    EXPECT_EQ(SaveDocumentToBytes(loaded), saved);
    auto* d = As<DimensionTable>(loaded.ItemAt(1));
    EXPECT_EQ(d->primaryKey->name, "key \xE9\t");
    EXPECT_EQ(As<Relationship>(loaded.ItemAt(0))->fromTable, d);
    EXPECT_EQ(As<TextLabel>(loaded.ItemAt(2))->width, INT32_MIN);
}

}  // namespace
}  // namespace vorlan
