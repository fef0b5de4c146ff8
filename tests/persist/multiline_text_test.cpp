// Texts with line breaks survive saving and loading; plain texts keep the plain format.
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

std::string SaveLabel(const std::string& text) {
    VorlanDoc doc;
    auto* label = doc.Add(std::make_unique<TextLabel>());
    label->id = 7;  // before any other document sees it
    label->text = text;
    return SaveDocumentToBytes(doc);
}

TextLabel* OnlyLabel(VorlanDoc& doc) {
    EXPECT_EQ(doc.GetLabels().size(), 1u);
    return doc.GetLabels().empty() ? nullptr : static_cast<TextLabel*>(doc.GetLabels()[0]);
}

// Where the label's record ends: header 22, count 4, record 16 + 8 + first line + LF.
size_t RecordsEnd(const std::string& firstLine) {
    return 22 + 4 + 24 + firstLine.size() + 1;
}

TEST(MultilineText, LabelTextsComeBackWhole) {
    const std::string texts[] = {
        "first\nsecond",
        "first\r\nsecond\r\n",
        "\n",
        "\r\n\r\n",
        "ends in CR\r",
        "two CRs\r\r",
        "x\r\r\ny",
        "a\rb\nc",
        "back\\slash\\n\n\\r",
        "x\n\ny\n",
        std::string("nul\0\nz", 7),
        "Vorlan Texts v1.00\nEnd of Vorlan Texts\n",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const std::string saved = SaveLabel(text);
        VorlanDoc doc;
        ASSERT_EQ(LoadDocumentFromBytes(saved, doc).status, LoadStatus::Ok);
        ASSERT_NE(OnlyLabel(doc), nullptr);
        EXPECT_EQ(OnlyLabel(doc)->text, text);
        EXPECT_EQ(OnlyLabel(doc)->id, 7);
        EXPECT_EQ(SaveDocumentToBytes(doc), saved);
    }
}

TEST(MultilineText, PlainTextsAddNothingToTheFile) {
    for (const std::string text : {"", "one line", "a\rb", "tab\there"}) {
        const std::string saved = SaveLabel(text);
        EXPECT_EQ(saved.size(), RecordsEnd(text)) << text;
        EXPECT_EQ(saved.substr(saved.size() - text.size() - 1), text + "\n");
    }
}

TEST(MultilineText, RecordHoldsTheFirstLineForPlainReaders) {
    const std::string saved = SaveLabel("Title\r\nbody text");
    // A reader that stops after the records sees the first line as the text.
    const std::string records = saved.substr(0, RecordsEnd("Title"));
    EXPECT_EQ(records.substr(records.size() - 6), "Title\n");
    VorlanDoc doc;
    ASSERT_EQ(LoadDocumentFromBytes(records, doc).status, LoadStatus::Ok);
    EXPECT_EQ(OnlyLabel(doc)->text, "Title");
}

TEST(MultilineText, BlockLayoutAfterTheRecords) {
    auto int32 = [](int32_t v) {
        const auto u = uint32_t(v);
        return std::string{char(u & 0xFF), char(u >> 8 & 0xFF), char(u >> 16 & 0xFF),
                           char(u >> 24)};
    };
    const std::string saved = SaveLabel("first\r\nsecond\\");
    const std::string block = "Vorlan Texts v1.00\n" + int32(1) + int32(0) + int32(kLabelCode) +
                              int32(7) + int32(0) + int32(14) + "first\\r\\nsecond\\\\\n" +
                              "End of Vorlan Texts\n";
    EXPECT_EQ(saved.substr(RecordsEnd("first")), block);
}

TEST(MultilineText, DamagedTextBlockIsIgnoredNotFatal) {
    const std::string saved = SaveLabel("keep\nlost");
    const size_t block = RecordsEnd("keep");
    ASSERT_GT(saved.size(), block);
    std::vector<std::pair<std::string, std::string>> damaged;
    // Only the end marker's own LF may go: the block is complete without it.
    for (size_t cut = block + 1; cut + 1 < saved.size(); ++cut) {
        damaged.emplace_back("cut at " + std::to_string(cut), saved.substr(0, cut));
    }
    // Each int32 of the entry altered: ordinal, code, identity, field, length.
    const size_t entry = block + std::string("Vorlan Texts v1.00\n").size() + 4;
    for (size_t field = 0; field < 5; ++field) {
        std::string bytes = saved;
        bytes[entry + 4 * field] ^= 0x01;
        damaged.emplace_back("field " + std::to_string(field), bytes);
    }
    std::string badEscape = saved;
    badEscape.replace(badEscape.find("\\n"), 2, "\\q");
    damaged.emplace_back("bad escape", badEscape);
    std::string otherFirstLine = saved;
    otherFirstLine.replace(otherFirstLine.find("keep\\n"), 4, "KEEP");
    damaged.emplace_back("first line differs", otherFirstLine);
    std::string hugeCount = saved;
    hugeCount.replace(entry - 4, 4, "\xFF\xFF\xFF\x7F");
    damaged.emplace_back("huge entry count", hugeCount);

    for (const auto& [what, bytes] : damaged) {
        SCOPED_TRACE(what);
        VorlanDoc doc;
        ASSERT_EQ(LoadDocumentFromBytes(bytes, doc).status, LoadStatus::Ok);
        EXPECT_EQ(OnlyLabel(doc)->text, "keep");
    }
}

// A key entry that does not fit the key its record found drops the block, and the key the
// record found stays: block damage never costs a dimension its key or a fact its "(FK)" row.
TEST(MultilineText, DamagedKeyEntryKeepsTheKeyOfTheRecord) {
    VorlanDoc doc;
    auto* dim = doc.Add(std::make_unique<DimensionTable>());
    dim->AddAttributeNamed("id\nlong");
    dim->AddAttributeNamed("name");
    dim->primaryKey = dim->attributes[0].get();
    auto* fact = doc.Add(std::make_unique<FactTable>());
    CreateRelationship(doc, *dim, *fact, RelationshipKind::OneToMany);
    std::string bytes = SaveDocumentToBytes(doc);
    // The key's entry is the last one: its first line made to differ, at the same length.
    const size_t key = bytes.rfind("id\\nlong");
    ASSERT_NE(key, std::string::npos);
    bytes.replace(key, 2, "ID");

    VorlanDoc loaded;
    ASSERT_EQ(LoadDocumentFromBytes(bytes, loaded).status, LoadStatus::Ok);
    auto* d = static_cast<DimensionTable*>(loaded.ItemAt(1));
    auto* f = static_cast<FactTable*>(loaded.ItemAt(2));
    EXPECT_EQ(d->attributes[0]->name, "id");  // the block was dropped as a whole
    ASSERT_NE(d->primaryKey, nullptr);
    EXPECT_EQ(d->primaryKey, d->attributes[0].get());
    ASSERT_EQ(InheritedKeys(*f).size(), 1u);
}

TEST(MultilineText, TableNamesAttributesAndKeysComeBackWhole) {
    VorlanDoc doc;
    auto* dim = doc.Add(std::make_unique<DimensionTable>());
    dim->name = "Customer\ntable";
    dim->AddAttributeNamed("code\nlong");
    dim->AddAttributeNamed("code");  // the first line of the one before
    dim->AddAttributeNamed("---&---\nodd");
    dim->primaryKey = dim->attributes[1].get();
    auto* other = doc.Add(std::make_unique<DimensionTable>());
    other->AddAttributeNamed("---&---\nodd");
    other->primaryKey = other->attributes[0].get();
    auto* fact = doc.Add(std::make_unique<FactTable>());
    fact->AddAttributeNamed("amount\r\n");
    fact->AddAttributeNamed("pasted\r\r\nline");  // its record line ends in CR CR LF
    CreateRelationship(doc, *dim, *fact, RelationshipKind::OneToMany);
    const std::string saved = SaveDocumentToBytes(doc);

    VorlanDoc loaded;
    ASSERT_EQ(LoadDocumentFromBytes(saved, loaded).status, LoadStatus::Ok);
    ASSERT_EQ(loaded.ItemCount(), 4u);
    auto* d = static_cast<DimensionTable*>(loaded.ItemAt(1));
    auto* o = static_cast<DimensionTable*>(loaded.ItemAt(2));
    auto* f = static_cast<FactTable*>(loaded.ItemAt(3));
    EXPECT_EQ(d->name, "Customer\ntable");
    ASSERT_EQ(d->attributes.size(), 3u);
    EXPECT_EQ(d->attributes[0]->name, "code\nlong");
    EXPECT_EQ(d->primaryKey, d->attributes[1].get());
    EXPECT_EQ(o->primaryKey, o->attributes[0].get());
    EXPECT_EQ(f->attributes[0]->name, "amount\r\n");
    EXPECT_EQ(f->attributes[1]->name, "pasted\r\r\nline");
    EXPECT_EQ(InheritedKeys(*f).at(0)->name, "code");
    EXPECT_EQ(SaveDocumentToBytes(loaded), saved);
}

}  // namespace
}  // namespace vorlan
