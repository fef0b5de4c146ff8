// Damaged, cut-short and hostile files: a clear message or the specified result, bounded.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>

#include "allocation_peak.h"
#include "model/relationship.h"
#include "model/table.h"
#include "model/text_label.h"
#include "model/vorlan_doc.h"
#include "persist/byte_archive.h"
#include "persist/document_file.h"

namespace vorlan {
namespace {

// A smaller builder than a general one needs: it has no choice of line end. The unnamed namespace
// keeps it apart from types of the same name in other test sources linked into the program.
struct Bytes {
    std::string s;
    Bytes& Int(int32_t v) {
        const auto u = uint32_t(v);
        for (int i = 0; i < 4; ++i) {
            s += char((u >> (8 * i)) & 0xFF);
        }
        return *this;
    }
    Bytes& Line(std::string_view text) {
        s.append(text).append("\n");
        return *this;
    }
    Bytes& Header() { return Line("Vorlan Document v1.00"); }
    // Stops right after the attribute count and leaves the attribute and key lines to the caller,
    // so a test can announce more lines than it writes.
    Bytes& DimensionStart(int32_t id, int32_t attributeCount) {
        return Int(kDimensionCode)
            .Int(id)
            .Int(0)
            .Int(0)
            .Int(50)
            .Int(20)
            .Line("D")
            .Int(attributeCount);
    }
};

// A diagram whose last field is the label's text line.
std::string SampleFile() {
    VorlanDoc doc;
    auto* dim = doc.Add(std::make_unique<DimensionTable>());
    dim->AddAttributeNamed("id");
    dim->AddAttributeNamed("name");
    dim->primaryKey = dim->attributes[0].get();
    auto* fact = doc.Add(std::make_unique<FactTable>());
    // The relationship is added to the document here and goes to the front, so the file order is
    // relationship, dimension, fact, label. The label stays last, which the cut tests depend on.
    CreateRelationship(doc, *dim, *fact, RelationshipKind::OneToMany);
    doc.Add(std::make_unique<TextLabel>())->text = "the last line";
    return SaveDocumentToBytes(doc);
}

TEST(DocumentLoadFailure, EveryCutInsideTheRecordsIsCutShort) {
    const std::string full = SampleFile();
    // Cuts start after the header line because a damaged header is reported as NotDiagram instead.
    // At this first length the item count itself is missing.
    const size_t headerEnd = std::string("Vorlan Document v1.00\n").size();
    // Offset of the label's text, the only place where the end of the file is accepted. A cut
    // inside an earlier name also returns a shortened line, but a later integer read then fails.
    const size_t lastLine = full.size() - std::string("the last line\n").size();
    for (size_t length = headerEnd; length < full.size(); ++length) {
        SCOPED_TRACE(length);
        VorlanDoc doc;
        const LoadResult result =
            LoadDocumentFromBytes(std::string_view(full).substr(0, length), doc, "cut.pmo");
        if (length < lastLine) {
            EXPECT_EQ(result.status, LoadStatus::CutShort);
            EXPECT_NE(result.message.find("\"cut.pmo\""), std::string::npos) << result.message;
        } else {
            // A line read at the end of the file is what is left of it, without error.
            EXPECT_EQ(result.status, LoadStatus::Ok);
            ASSERT_EQ(doc.GetLabels().size(), 1u);
            // With three bytes of the last line left the text is "the"; with none it is empty. At
            // the longest cut only the LF is missing and the text is complete.
            EXPECT_EQ(static_cast<TextLabel*>(doc.GetLabels()[0])->text,
                      full.substr(lastLine, length - lastLine));
        }
    }
}

TEST(DocumentLoadFailure, CountsTheFileCannotHoldEndAsCutShort) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The counts come from the file and may be far larger than its contents, so they can be
    // neither believed for reserving memory nor looped over once the bytes run out. In the case
    // with count 5, two attribute lines and the key line are missing, which is more than the
    // single empty line accepted at the end.
    const Case cases[] = {
        {"huge attribute count, no lines", Bytes().Header().Int(1).DimensionStart(1, INT32_MAX).s},
        {"huge attribute count, a few lines",
         Bytes().Header().Int(1).DimensionStart(1, INT32_MAX).Line("a").Line("b").s},
        {"attribute count two above the lines",
         Bytes().Header().Int(1).DimensionStart(1, 5).Line("a").Line("b").Line("c").s},
        {"huge item count of unknown codes",
         Bytes().Header().Int(INT32_MAX).Int(77).Int(78).Int(79).s},
        {"huge item count of labels",
         Bytes().Header().Int(INT32_MAX).Int(kLabelCode).Int(1).Int(0).Int(0).Int(5).Int(5).s},
        {"huge item count, nothing after", Bytes().Header().Int(INT32_MAX).s},
        {"header without its count", Bytes().Line("Vorlan Document v1.00").s},
        {"header without line end or count", "Vorlan Document v1.00"},
        {"partial count", Bytes().Header().s + std::string("\x01\x00", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VorlanDoc doc;
        const LoadResult result = LoadDocumentFromBytes(c.bytes, doc, "bad.pmo");
        EXPECT_EQ(result.status, LoadStatus::CutShort);
        EXPECT_FALSE(result.message.empty());
        // Whatever was read before the failure stays within what the bytes can describe.
        for (DiagramItem* t : doc.GetTables()) {
            // A generous limit: a stored attribute takes at least its line end, so there cannot be
            // more attributes than bytes. Building them up to INT32_MAX would break it.
            EXPECT_LE(static_cast<Table*>(t)->attributes.size(), c.bytes.size());
        }
    }
}

// A fact table is used because no key line follows its attributes, which makes the second
// attribute the last read of the whole file.
TEST(DocumentLoadFailure, OneMissingLastAttributeLineAtTheEndStillLoads) {
    // Exactly as many lines as the count: the last one is read empty at the end of the file.
    const std::string bytes = Bytes()
                                  .Header()
                                  .Int(1)
                                  .Int(kFactCode)
                                  .Int(1)
                                  .Int(0)
                                  .Int(0)
                                  .Int(0)
                                  .Int(0)
                                  .Line("F")
                                  .Int(2)
                                  .Line("a")
                                  .s;
    VorlanDoc doc;
    ASSERT_EQ(LoadDocumentFromBytes(bytes, doc).status, LoadStatus::Ok);
    auto* fact = static_cast<Table*>(doc.ItemAt(0));
    ASSERT_EQ(fact->attributes.size(), 2u);
    EXPECT_EQ(fact->attributes[1]->name, "");
}

TEST(DocumentLoadFailure, NotADiagramOpensEmptyWithoutMessage) {
    VorlanDoc doc;
    // A complete diagram follows the foreign first line, so this also shows that the loader does
    // not search further on for a header.
    const std::string bytes = "PK\x03\x04 some other file\n" + SampleFile();
    const LoadResult result = LoadDocumentFromBytes(bytes, doc, "other.pmo");
    EXPECT_EQ(result.status, LoadStatus::NotDiagram);
    EXPECT_TRUE(result.message.empty());
    EXPECT_EQ(doc.ItemCount(), 0u);
}

// Memory running out in the middle of the records: the items already appended stay
// reachable through the index, so the half-built document can be searched and destroyed.
TEST(DocumentLoadFailure, MemoryRunningOutLeavesAConsistentDocument) {
    // Passes reads on to a real ByteReader and throws at a chosen line, which gives a repeatable
    // failure point without exhausting memory. Integers are never refused; only line reads count.
    class RunsOutOfMemory final : public Archive {
      public:
        RunsOutOfMemory(std::string_view bytes, int linesBeforeFailing)
            : reader_(bytes), linesLeft_(linesBeforeFailing) {}
        // Answering false makes Serialize take its loading path, so the two write methods below
        // can stay empty.
        bool IsStoring() const override { return false; }
        void WriteInt32(int32_t) override {}
        void WriteBytes(std::string_view) override {}
        int32_t ReadInt32() override { return reader_.ReadInt32(); }
        std::string ReadRawLine() override {
            // The old value is tested, so the given number of lines succeeds and the next one
            // throws. With 5, the header and the dimension's four lines are read and the fact's
            // name fails; with 6, the label's text fails.
            if (linesLeft_-- == 0) {
                throw std::bad_alloc();
            }
            return reader_.ReadRawLine();
        }
        bool Failed() const override { return reader_.Failed(); }
        // Forwarded like Failed, so that limits based on the bytes left behave as they would with
        // the plain reader.
        int64_t Remaining() const override { return reader_.Remaining(); }

      private:
        ByteReader reader_;
        int linesLeft_;
    };
    const std::string bytes = SampleFile();
    // Lines: header; dimension name, two attributes, key; fact name; label text.
    for (int lines : {5, 6}) {
        SCOPED_TRACE(lines);
        auto doc = std::make_unique<VorlanDoc>();
        RunsOutOfMemory archive(bytes, lines);
        // Serialize is called directly, since LoadDocumentFromBytes takes bytes and offers no way
        // to put this archive in.
        EXPECT_THROW(doc->Serialize(archive), std::bad_alloc);
        ASSERT_GT(doc->ItemCount(), 0u);
        for (const DiagramItem* item : doc->GetItems()) {
            EXPECT_EQ(doc->FindItemById(item->id), item);
        }
        // Destroying the half-read document is part of the test: the relationship was read before
        // the failure, and its links must not break the clean-up.
        doc.reset();
    }
}

class DocumentFileLoad : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test's name is part of the folder name, so tests of this fixture do not overwrite
        // each other's files. TearDown removes the folder even when a check has failed.
        dir_ = std::filesystem::temp_directory_path() /
               ("vorlan-load-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = (dir_ / name).string();
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the path is handed to a loader. Binary mode keeps LF bytes from being translated
        // on platforms that do so.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::filesystem::path dir_;
};

TEST_F(DocumentFileLoad, ReadsTheWholeFile) {
    const std::string path = Write("good.pmo", SampleFile());
    VorlanDoc doc;
    const LoadResult result = LoadDocumentFile(path, doc);
    EXPECT_EQ(result.status, LoadStatus::Ok);
    EXPECT_EQ(doc.ItemCount(), 4u);
    EXPECT_EQ(SaveDocumentToBytes(doc).size(), SampleFile().size());
}

TEST_F(DocumentFileLoad, CutShortFileIsNamedInTheMessage) {
    const std::string full = SampleFile();
    // Half the length falls well before the label's text, so the rule that accepts a shortened
    // last line does not apply.
    const std::string path = Write("short.pmo", full.substr(0, full.size() / 2));
    VorlanDoc doc;
    const LoadResult result = LoadDocumentFile(path, doc);
    EXPECT_EQ(result.status, LoadStatus::CutShort);
    EXPECT_NE(result.message.find(path), std::string::npos) << result.message;
}

TEST_F(DocumentFileLoad, EmptyFileIsNotADiagram) {
    VorlanDoc doc;
    EXPECT_EQ(LoadDocumentFile(Write("empty.pmo", ""), doc).status, LoadStatus::NotDiagram);
}

// A big file without line breaks is no diagram, and telling so must not cost its size: the
// header check looks at the header's bytes, not at a copy of the "line" that is the whole file.
TEST_F(DocumentFileLoad, SomethingElseIsRejectedAfterAFewKilobytes) {
    // 64 MiB of input against a limit of 1 MiB: a single copy of the contents is enough to fail
    // the check.
    constexpr uintmax_t kSize = uintmax_t{64} << 20;
    constexpr size_t kBound = size_t{1} << 20;
    const std::string path = Write("big.pmo", "PK\x03\x04 not a diagram");
    // The added part reads as zero bytes, so no LF occurs anywhere and the first "line" is the
    // entire file.
    std::filesystem::resize_file(path, kSize);  // sparse: costs no disk
    VorlanDoc doc;
    testing::ResetAllocationPeak();
    const LoadResult fromFile = LoadDocumentFile(path, doc);
    // Read before the checks below, so that memory used by the test framework is not counted.
    const size_t fileCost = testing::AllocationPeakSinceReset();
    EXPECT_EQ(fromFile.status, LoadStatus::NotDiagram);
    EXPECT_LT(fileCost, kBound);

    // The same from bytes in memory: no copy of them.
    const std::string bytes = "Vorlan Document v1.0" + std::string(kSize, 'x');
    VorlanDoc other;
    testing::ResetAllocationPeak();
    const LoadResult fromBytes = LoadDocumentFromBytes(bytes, other, "big.pmo");
    const size_t bytesCost = testing::AllocationPeakSinceReset();
    EXPECT_EQ(fromBytes.status, LoadStatus::NotDiagram);
    EXPECT_LT(bytesCost, kBound);
}

// The header is the whole first line, with LF or CR LF, and nothing else.
TEST(DocumentLoadFailure, TheHeaderLineMustMatchExactly) {
    // sizeof counts the literal's closing zero, so one is subtracted and 21 remains. The rest
    // therefore begins with the LF, and the cases can insert characters in front of it.
    const std::string rest = SampleFile().substr(sizeof "Vorlan Document v1.00" - 1);
    const struct {
        std::string bytes;
        LoadStatus status;
    } cases[] = {
        {"Vorlan Document v1.00" + rest, LoadStatus::Ok},
        {"Vorlan Document v1.00\r" + rest, LoadStatus::Ok},
        {"Vorlan Document v1.00 " + rest, LoadStatus::NotDiagram},
        {"Vorlan Document v1.0" + rest, LoadStatus::NotDiagram},
        {"Vorlan Document v1.00\r", LoadStatus::NotDiagram},
        {"Vorlan Document v1.00", LoadStatus::CutShort},
        {"vorlan Document v1.00" + rest, LoadStatus::NotDiagram},
    };
    // A CR with no LF after it is text, so that header does not match. The bare header at the end
    // of the file does match as a line, and the load fails later, at the missing count, as
    // CutShort.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 24));
        VorlanDoc doc;
        EXPECT_EQ(LoadDocumentFromBytes(c.bytes, doc).status, c.status);
    }
}

TEST_F(DocumentFileLoad, MissingFoldersAndDevicesAreUnreadable) {
    const std::string missing = (dir_ / "missing.pmo").string();
    // Opening a folder or device may succeed where a missing file fails, yet the result must be
    // the same. /dev/zero never ends, so reading until the end of the file would not return.
    for (const std::string& path : {missing, dir_.string(), std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        VorlanDoc doc;
        const LoadResult result = LoadDocumentFile(path, doc);
        EXPECT_EQ(result.status, LoadStatus::Unreadable);
        EXPECT_NE(result.message.find(path), std::string::npos) << result.message;
        EXPECT_EQ(doc.ItemCount(), 0u);
    }
}

}  // namespace
}  // namespace vorlan
