// Cases at the edges of counts and sizes in the model: exactly one item, the length at which a
// table starts counting its relationship identities, a block of exactly one entry.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/interfaces.h"
#include "model_test_support.h"

namespace vorlan {
namespace {

using test::AddLabel;
using test::AddTable;

// The document stream in memory: what storing writes, loading reads back.
class MemoryArchive : public Archive {
  public:
    MemoryArchive() = default;
    explicit MemoryArchive(std::string bytes) : bytes_(std::move(bytes)), storing_(false) {}

    bool IsStoring() const override { return storing_; }
    void WriteInt32(int32_t value) override {
        const auto u = uint32_t(value);
        for (int shift = 0; shift < 32; shift += 8) {
            bytes_ += char((u >> shift) & 0xff);
        }
    }
    void WriteBytes(std::string_view bytes) override { bytes_.append(bytes); }
    int32_t ReadInt32() override {
        if (Remaining() < 4) {
            failed_ = true;
            at_ = bytes_.size();
            return 0;
        }
        uint32_t u = 0;
        for (int i = 0; i < 4; ++i) {
            u |= uint32_t(uint8_t(bytes_[at_++])) << (8 * i);
        }
        return int32_t(u);
    }
    // Up to LF or CR LF, without the line end.
    std::string ReadRawLine() override {
        const size_t lf = bytes_.find('\n', at_);
        size_t end = lf == std::string::npos ? bytes_.size() : lf;
        std::string line = bytes_.substr(at_, end - at_);
        at_ = lf == std::string::npos ? bytes_.size() : lf + 1;
        if (!line.empty() && line.back() == '\r' && lf != std::string::npos) {
            line.pop_back();
        }
        return line;
    }
    bool Failed() const override { return failed_; }
    int64_t Remaining() const override { return int64_t(bytes_.size() - at_); }
    const std::string& Bytes() const { return bytes_; }

  private:
    std::string bytes_;
    size_t at_ = 0;
    bool storing_ = true;
    bool failed_ = false;
};

std::string Store(VorlanDoc& doc) {
    MemoryArchive out;
    doc.Serialize(out);
    return out.Bytes();
}

// Moving reports how many items moved, and a move of any item, one included, is a change;
// a label, unlike a table, does not mark the document itself when it moves.
TEST(Boundary, MoveSelectedCountsEveryItemFromTheFirst) {
    for (const int selected : {0, 1, 2}) {
        SCOPED_TRACE(selected);
        VorlanDoc doc;
        TextLabel* label = AddLabel(doc, 50, 400);
        auto* table = AddTable<DimensionTable>(doc, 10, 10);
        auto* still = AddTable<DimensionTable>(doc, 300, 10);
        label->selected = selected >= 1;
        table->selected = selected >= 2;
        doc.SetModifiedFlag(false);
        EXPECT_EQ(doc.MoveSelected(4, -2), selected);
        EXPECT_EQ(doc.IsModified(), selected > 0);
        EXPECT_EQ(label->x, selected >= 1 ? 54 : 50);
        EXPECT_EQ(table->y, selected >= 2 ? 8 : 10);
        EXPECT_EQ(still->x, 300);
    }
}

// A table searches a short relationship list and counts the identities of a long one; the
// answers must be the same on both sides of the length where it switches, while growing,
// shrinking, and after the list was changed behind the counts' back.
TEST(Boundary, RelationshipListsAnswerAlikeAroundTheCountingLength) {
    for (const int length : {1, 15, 16, 17, 40}) {
        SCOPED_TRACE(length);
        VorlanDoc doc;
        auto* table = AddTable<FactTable>(doc, 0, 0);
        std::vector<std::unique_ptr<Relationship>> rels;
        for (int i = 0; i < length + 1; ++i) {
            rels.push_back(std::make_unique<Relationship>());
            rels.back()->id = 1000 + i;
        }
        for (int i = 0; i < length; ++i) {
            table->AddIncoming(rels[size_t(i)].get());
            table->AddIncoming(rels[size_t(i)].get());  // the same identity only once
            table->AddOutgoing(rels[size_t(i)].get());
        }
        ASSERT_EQ(table->GetIncoming().size(), size_t(length));
        ASSERT_EQ(table->GetOutgoing().size(), size_t(length));
        EXPECT_TRUE(table->HasIncoming(1000));
        EXPECT_TRUE(table->HasIncoming(1000 + length - 1));
        EXPECT_FALSE(table->HasIncoming(1000 + length));

        // Appended directly, as loading may: the counts follow the new size.
        table->incoming.push_back(rels.back().get());
        EXPECT_TRUE(table->HasIncoming(1000 + length));
        table->incoming.pop_back();
        EXPECT_FALSE(table->HasIncoming(1000 + length));

        // Removing the first shortens the list across the switch for 16 and 17.
        table->RemoveIncoming(1000);
        table->RemoveOutgoing(1000);
        EXPECT_FALSE(table->HasIncoming(1000));
        EXPECT_FALSE(table->HasOutgoing(1000));
        EXPECT_EQ(table->GetIncoming().size(), size_t(length - 1));
        if (length > 1) {
            EXPECT_TRUE(table->HasIncoming(1001));
            EXPECT_TRUE(table->HasOutgoing(1000 + length - 1));
        }
        table->AddIncoming(rels[0].get());
        EXPECT_TRUE(table->HasIncoming(1000));
        EXPECT_EQ(table->GetIncoming().size(), size_t(length));
        table->incoming.clear();
        table->outgoing.clear();  // the relationships go before the table
    }
}

// The blocks after the records hold one entry per long text or attribute detail; a block of
// exactly one entry loads like a longer one.
TEST(Boundary, BlocksOfOneEntryLoad) {
    for (const int entries : {1, 2}) {
        SCOPED_TRACE(entries);
        VorlanDoc doc;
        auto* table = AddTable<DimensionTable>(doc, 0, 0);
        table->AddAttributeNamed("Key");
        table->AddAttributeNamed("Name");
        std::vector<TextLabel*> labels;
        for (int i = 0; i < entries; ++i) {
            table->GetAttributes()[size_t(i)]->description = "described " + std::to_string(i);
            labels.push_back(AddLabel(doc, 0, 100 * i));
            labels.back()->text = "first line\nsecond line " + std::to_string(i);
        }
        MemoryArchive in(Store(doc));
        VorlanDoc loaded;
        loaded.Serialize(in);
        ASSERT_EQ(loaded.ItemCount(), doc.ItemCount());
        const auto* copy = dynamic_cast<DimensionTable*>(loaded.GetTables().at(0));
        ASSERT_NE(copy, nullptr);
        const auto loadedLabels = loaded.GetLabels();
        for (int i = 0; i < entries; ++i) {
            EXPECT_EQ(copy->GetAttributes()[size_t(i)]->description,
                      "described " + std::to_string(i));
            EXPECT_EQ(dynamic_cast<TextLabel*>(loadedLabels.at(size_t(i)))->text,
                      labels[size_t(i)]->text);
        }
        EXPECT_FALSE(loaded.DroppedDetails());
    }
}

}  // namespace
}  // namespace vorlan
