// Saving to a file: atomic replacement, kept permissions, failures that keep the old file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "model/table.h"
#include "model/text_label.h"
#include "model/vorlan_doc.h"
#include "persist/atomic_file.h"
#include "persist/document_file.h"
#include "persist/file_path.h"

namespace vorlan {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class DocumentSaveFile : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("vorlan-save-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        doc_.Add(std::make_unique<FactTable>())->AddAttributeNamed("amount");
        doc_.Add(std::make_unique<TextLabel>())->text = "note";
    }
    void TearDown() override {
        SetSaveInterruptHookForTesting(nullptr);
        fs::remove_all(dir_);
    }
    size_t FilesInFolder() const {
        return size_t(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
    }
    std::string Path(const std::string& name) const { return PathText(dir_ / FsPath(name)); }

    fs::path dir_;
    VorlanDoc doc_;
};

TEST_F(DocumentSaveFile, WritesTheDocumentBytesAndClearsModified) {
    const std::string path = Path("new.pmo");
    ASSERT_TRUE(doc_.IsModified());
    const SaveResult result = SaveDocumentFile(doc_, path);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_TRUE(result.message.empty());
    EXPECT_FALSE(doc_.IsModified());
    EXPECT_EQ(ReadAll(path), SaveDocumentToBytes(doc_));
    EXPECT_EQ(FilesInFolder(), 1u);  // no temporary file left behind

    VorlanDoc loaded;
    ASSERT_EQ(LoadDocumentFile(path, loaded).status, LoadStatus::Ok);
    EXPECT_EQ(SaveDocumentToBytes(loaded), SaveDocumentToBytes(doc_));
}

// A name beyond ASCII reaches the file system whole, also when a save replaces the file (on
// Windows the names are UTF-8, which the narrow file functions would pass through the ANSI
// code page).
TEST_F(DocumentSaveFile, NamesBeyondAsciiAreKeptWhole) {
    const std::string name =
        "Gr\xC3\xBC\xC3\x9F"
        "e \xE6\x97\xA5\xE6\x9C\xAC.pmo";  // Grüße 日本
    const std::string path = Path(name);
    ASSERT_TRUE(SaveDocumentFile(doc_, path).ok);
    doc_.Add(std::make_unique<TextLabel>());
    const SaveResult again = SaveDocumentFile(doc_, path);
    ASSERT_TRUE(again.ok) << again.message;
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_)) {
        names.push_back(PathText(entry.path().filename()));
    }
    EXPECT_EQ(names, std::vector<std::string>{name});
    VorlanDoc loaded;
    ASSERT_EQ(LoadDocumentFile(path, loaded).status, LoadStatus::Ok);
    EXPECT_EQ(loaded.ItemCount(), 3u);
}

TEST_F(DocumentSaveFile, ReplacesAnExistingFileAndKeepsItsPermissions) {
    const std::string path = Path("old.pmo");
    std::ofstream(path, std::ios::binary)
        << "old contents that are longer than the new ones" << std::string(500, 'x');
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                    fs::perm_options::replace);
    // What the system made of them (Windows keeps only a read-only flag).
    const fs::perms before = fs::status(path).permissions() & fs::perms::all;
    ASSERT_TRUE(SaveDocumentFile(doc_, path).ok);
    EXPECT_EQ(ReadAll(path), SaveDocumentToBytes(doc_));
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, before);
    EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(DocumentSaveFile, InterruptedSaveKeepsTheOldFile) {
    const std::string path = Path("kept.pmo");
    const std::string old = "Vorlan Document v1.00\n" + std::string(4, '\0');
    std::ofstream(path, std::ios::binary) << old;
    std::string seenTemporary;
    SetSaveInterruptHookForTesting([&](const std::string& temporary) {
        seenTemporary = temporary;
        // The new bytes are complete on disk beside the target before it is replaced.
        EXPECT_EQ(fs::path(temporary).parent_path(), dir_);
        EXPECT_EQ(ReadAll(temporary), SaveDocumentToBytes(doc_));
        return std::string("the power went out");
    });
    const SaveResult result = SaveDocumentFile(doc_, path);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find(path), std::string::npos) << result.message;
    EXPECT_NE(result.message.find("the power went out"), std::string::npos) << result.message;
    EXPECT_TRUE(doc_.IsModified());
    EXPECT_EQ(ReadAll(path), old);
    EXPECT_FALSE(seenTemporary.empty());
    EXPECT_FALSE(fs::exists(seenTemporary));
    EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(DocumentSaveFile, FailuresNameTheFileAndChangeNothing) {
    fs::create_directory(dir_ / "folder.pmo");
    const std::string cases[] = {
        Path("no such folder/file.pmo"),
        Path("folder.pmo"),
        std::string(),
    };
    for (const std::string& path : cases) {
        SCOPED_TRACE(path);
        const SaveResult result = SaveDocumentFile(doc_, path);
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.message.find("\"" + path + "\""), std::string::npos) << result.message;
        EXPECT_TRUE(doc_.IsModified());
    }
    EXPECT_TRUE(fs::is_directory(dir_ / "folder.pmo"));
    EXPECT_EQ(FilesInFolder(), 1u);
}

#ifndef _WIN32
// A pipe (or a device) in the file's place is neither replaced nor written into.
TEST_F(DocumentSaveFile, SomethingOtherThanAFileInThePlaceIsRefused) {
    const std::string pipe = Path("pipe.pmo");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const SaveResult result = SaveDocumentFile(doc_, pipe);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find("not a plain file"), std::string::npos) << result.message;
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_TRUE(doc_.IsModified());
}
#endif

TEST_F(DocumentSaveFile, UnwritableFolderFailsWhereThePermissionsHold) {
    const fs::path locked = dir_ / "locked";
    fs::create_directory(locked);
    const std::string path = (locked / "doc.pmo").string();
    std::ofstream(path, std::ios::binary) << "old";
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec,
                    fs::perm_options::replace);
    const SaveResult result = SaveDocumentFile(doc_, path);
    fs::permissions(locked, fs::perms::owner_all, fs::perm_options::replace);
    if (result.ok) {
        GTEST_SKIP() << "folder permissions do not bind this user";
    }
    EXPECT_NE(result.message.find(path), std::string::npos) << result.message;
    EXPECT_EQ(ReadAll(path), "old");
}

TEST_F(DocumentSaveFile, SavingThroughALinkReplacesTheLinkedFile) {
    const std::string real = Path("real.pmo");
    const std::string link = Path("link.pmo");
    std::ofstream(real, std::ios::binary) << "old";
    std::error_code ec;
    fs::create_symlink(real, link, ec);
    if (ec) {
        GTEST_SKIP() << "links cannot be made here: " << ec.message();
    }
    ASSERT_TRUE(SaveDocumentFile(doc_, link).ok);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadAll(real), SaveDocumentToBytes(doc_));
}

}  // namespace
}  // namespace vorlan
