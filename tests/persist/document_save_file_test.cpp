// Saving to a file: atomic replacement, kept permissions, failures that keep the old file.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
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

// Saves small documents into a scratch folder and checks both what the save reports and what is
// left on disk. A typical test puts something at the target path, saves over it, then compares
// bytes, modes and the number of entries in the folder. A hook that the save calls at its stages
// lets a test look at the temporary midway, or stop the save by returning a message. The hook
// outlives the call that set it, so teardown clears it. The later tests, for POSIX systems, cover
// modes, owners and the temporaries that killed saves leave behind.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class DocumentSaveFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test's name is part of the folder's name, so tests of this fixture that run side by
        // side in separate processes do not empty each other's folders.
        dir_ = fs::temp_directory_path() /
               ("vorlan-save-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that died may have left the folder behind, and the entry counts below need it to
        // start empty. A missing folder is no error for remove_all.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // Adding items leaves the document modified. The failure tests lean on that: they check
        // that a failed save does not clear the flag.
        doc_.Add(std::make_unique<FactTable>())->AddAttributeNamed("amount");
        doc_.Add(std::make_unique<TextLabel>())->text = "note";
    }
    void TearDown() override {
        // The hooks capture locals of their test by reference, so one left in place would be
        // called by a later save after those locals are gone.
        SetSaveInterruptHookForTesting(nullptr);
        fs::remove_all(dir_);
    }
    // Counts direct entries, folders included, without descending. With one target in the folder,
    // a result of 1 shows that no temporary stayed beside it.
    size_t FilesInFolder() const {
        return size_t(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
    }
    // The name goes through FsPath and back through PathText, so the text handed to the save is in
    // the same form as the paths the program itself uses.
    std::string Path(const std::string& name) const { return PathText(dir_ / FsPath(name)); }

    fs::path dir_;
    VorlanDoc doc_;
};

TEST_F(DocumentSaveFile, WritesTheDocumentBytesAndClearsModified) {
    const std::string path = Path("new.pmo");
    // Without this the later check that the save clears the flag could pass on a document that was
    // never modified.
    ASSERT_TRUE(doc_.IsModified());
    const SaveResult result = SaveDocumentFile(doc_, path);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_TRUE(result.message.empty());
    EXPECT_FALSE(doc_.IsModified());
    EXPECT_EQ(ReadAll(path), SaveDocumentToBytes(doc_));
    EXPECT_EQ(FilesInFolder(), 1u);  // no temporary file left behind

    // Writing the loaded document again compares the two by their bytes, which covers what is
    // saved without naming single fields.
    VorlanDoc loaded;
    ASSERT_EQ(LoadDocumentFile(path, loaded).status, LoadStatus::Ok);
    EXPECT_EQ(SaveDocumentToBytes(loaded), SaveDocumentToBytes(doc_));
}

// A name beyond ASCII reaches the file system whole, also when a save replaces the file (on
// Windows the names are UTF-8, which the narrow file functions would pass through the ANSI
// code page).
TEST_F(DocumentSaveFile, NamesBeyondAsciiAreKeptWhole) {
    // The literal is split because a hex escape takes in every hex digit that follows: unsplit,
    // the "e" after \x9F would be read as part of the escape.
    const std::string name =
        "Gr\xC3\xBC\xC3\x9F"
        "e \xE6\x97\xA5\xE6\x9C\xAC.pmo";  // Grüße 日本
    const std::string path = Path(name);
    ASSERT_TRUE(SaveDocumentFile(doc_, path).ok);
    // A third item makes the second save differ from the first, so the count of 3 below proves
    // that the file was replaced and not just left alone.
    doc_.Add(std::make_unique<TextLabel>());
    const SaveResult again = SaveDocumentFile(doc_, path);
    ASSERT_TRUE(again.ok) << again.message;
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_)) {
        names.push_back(PathText(entry.path().filename()));
    }
    // A mangled name in either save would show up here as a different entry or as a second one.
    EXPECT_EQ(names, std::vector<std::string>{name});
    VorlanDoc loaded;
    ASSERT_EQ(LoadDocumentFile(path, loaded).status, LoadStatus::Ok);
    EXPECT_EQ(loaded.ItemCount(), 3u);
}

TEST_F(DocumentSaveFile, ReplacesAnExistingFileAndKeepsItsPermissions) {
    const std::string path = Path("old.pmo");
    // The stream is a temporary object, so the file is flushed and closed at the end of this
    // statement. Its length matters: a save that wrote over the start without truncating would
    // leave a tail of x's.
    std::ofstream(path, std::ios::binary)
        << "old contents that are longer than the new ones" << std::string(500, 'x');
    // 0640 differs from the 0644 that a new file commonly gets, so permissions that came from the
    // defaults would be noticed.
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
    // An empty string lets the save go on, and any other text makes it fail with that text as the
    // reason. Earlier stages pass, so the failure comes when the temporary is finished but the
    // target is still untouched.
    SetSaveInterruptHookForTesting([&](SaveStage stage, const std::string& temporary) {
        if (stage != SaveStage::Complete) {
            return std::string();
        }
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
    // Shows that the hook did reach the last stage. If it had not, the path would be empty and the
    // check that nothing exists there would pass for the wrong reason.
    EXPECT_FALSE(seenTemporary.empty());
    EXPECT_FALSE(fs::exists(seenTemporary));
    EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(DocumentSaveFile, FailuresNameTheFileAndChangeNothing) {
    fs::create_directory(dir_ / "folder.pmo");
    // A parent that does not exist, a folder where the file should go, and no name at all.
    const std::string cases[] = {
        Path("no such folder/file.pmo"),
        Path("folder.pmo"),
        std::string(),
    };
    for (const std::string& path : cases) {
        SCOPED_TRACE(path);
        const SaveResult result = SaveDocumentFile(doc_, path);
        EXPECT_FALSE(result.ok);
        // The quotes are part of the search so that the empty path is tested too: a bare empty
        // string is found in every message, while two quotes side by side are not.
        EXPECT_NE(result.message.find("\"" + path + "\""), std::string::npos) << result.message;
        EXPECT_TRUE(doc_.IsModified());
    }
    EXPECT_TRUE(fs::is_directory(dir_ / "folder.pmo"));
    // The one entry is the folder made above, so no temporary was left and the missing parent was
    // not created.
    EXPECT_EQ(FilesInFolder(), 1u);
}

#ifndef _WIN32
// A pipe (or a device) in the file's place is neither replaced nor written into.
TEST_F(DocumentSaveFile, SomethingOtherThanAFileInThePlaceIsRefused) {
    const std::string pipe = Path("pipe.pmo");
    // Opening a pipe for writing waits until a reader opens it, so a save that simply opened its
    // target could hang here instead of failing.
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
    // Creating or renaming an entry takes write permission on the folder, not on the file, so the
    // folder is what gets locked.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec,
                    fs::perm_options::replace);
    const SaveResult result = SaveDocumentFile(doc_, path);
    // Access is given back before any check can leave the test, since teardown could not empty a
    // locked folder.
    fs::permissions(locked, fs::perms::owner_all, fs::perm_options::replace);
    // Root, for one, is not held back by these bits. The outcome of the save decides whether to
    // skip, which needs no test for the user or the platform.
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
    // Some systems let only privileged users make links, which says nothing about the save.
    if (ec) {
        GTEST_SKIP() << "links cannot be made here: " << ec.message();
    }
    ASSERT_TRUE(SaveDocumentFile(doc_, link).ok);
    // A rename onto the link's own path would put a plain file in its place and leave the real
    // file old, so the link has to be followed first.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadAll(real), SaveDocumentToBytes(doc_));
}

TEST(TemporaryNames, OnlyExactlyTheSavesPatternMatches) {
    // The pattern is a dot, the target's name, a dot, sixteen lower-case hex digits and ".tmp".
    // The false rows break it at different points. The one with ".x" would be a temporary of
    // "doc.pmo.x", so a match on the beginning and end alone is not enough.
    const struct {
        const char* name;
        bool matches;
    } cases[] = {
        {".doc.pmo.0123456789abcdef.tmp", true},
        {".doc.pmo.0123456789ABCDEF.tmp", false},   // the saves write lower case
        {".doc.pmo.0123456789abcde.tmp", false},    // a digit short
        {".doc.pmo.0123456789abcdef0.tmp", false},  // a digit over
        {".doc.pmo.0123456789abcdeg.tmp", false},
        {".doc.pmo.0123456789abcdef.tmp~", false},
        {"doc.pmo.0123456789abcdef.tmp", false},  // not hidden
        {".other.pmo.0123456789abcdef.tmp", false},
        {".doc.pmo.x.0123456789abcdef.tmp", false},
        {".doc.pmo", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsTemporaryNameOf(c.name, "doc.pmo"), c.matches) << c.name;
    }
}

#ifndef _WIN32
// Keeps the permission bits together with set-user-id, set-group-id and sticky, and drops the file
// type. If stat fails, the test is marked failed and the zeroed struct gives 0.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// Until the temporary is complete no one but the saver may read it: a new file is private
// and gets the mode a new file would have only at the end; a replaced file's mode is there
// before the first byte.
TEST_F(DocumentSaveFile, TheTemporaryIsNeverMoreOpenThanTheTarget) {
    // The starting values differ from the expected ones, a size of 1 against 0 for instance, so a
    // hook that never ran cannot pass.
    struct Seen {
        mode_t created = 0;
        uintmax_t createdSize = 1;
        mode_t complete = 0;
    };
    Seen seen;
    SetSaveInterruptHookForTesting([&](SaveStage stage, const std::string& temporary) {
        if (stage == SaveStage::Created) {
            seen.created = ModeOf(temporary);
            seen.createdSize = fs::file_size(temporary);
        } else {
            seen.complete = ModeOf(temporary);
        }
        return std::string();
    });
    // The mask belongs to the whole process. With 022 a new file's usual 0666 becomes 0644, which
    // is the mode expected at the end.
    const mode_t oldMask = ::umask(022);
    const std::string fresh = Path("fresh.pmo");
    // The result is kept in a variable so that the old mask is back before an assertion can leave
    // the test.
    const bool freshSaved = SaveDocumentFile(doc_, fresh).ok;
    ::umask(oldMask);
    ASSERT_TRUE(freshSaved);
    EXPECT_EQ(seen.created, 0600u);
    EXPECT_EQ(seen.createdSize, 0u);
    EXPECT_EQ(seen.complete, 0644u);
    EXPECT_EQ(ModeOf(fresh), 0644u);

    // 0444 shows that a read-only file can be replaced, and that the temporary can carry that mode
    // while it is being written: permissions are checked at opening, not at each write.
    for (const mode_t mode : {0600u, 0640u, 0444u}) {
        // The trace prints the mode in decimal, so 0640 appears as 416.
        SCOPED_TRACE(mode);
        const std::string kept = Path("kept.pmo");
        std::ofstream(kept, std::ios::binary) << "old";
        ASSERT_EQ(::chmod(kept.c_str(), mode), 0);
        // Forgets the previous round, whose values could otherwise hide a hook that was not
        // called.
        seen = Seen{};
        ASSERT_TRUE(SaveDocumentFile(doc_, kept).ok);
        EXPECT_EQ(seen.created, mode);
        EXPECT_EQ(seen.createdSize, 0u);
        EXPECT_EQ(ModeOf(kept), mode);
        fs::remove(kept);
    }
}

// Root saving another user's file leaves it theirs, from the temporary on.
TEST_F(DocumentSaveFile, TheOwnerAndGroupStayWhereTheSaverMaySetThem) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root may give a file to another user";
    }
    const std::string path = Path("theirs.pmo");
    std::ofstream(path, std::ios::binary) << "old";
    // The test needs an id that is not root's. chown takes a number whether or not an account has
    // it.
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    // Zeroed, so the owner reads as 0, which is root, if the hook never fills it in, and the
    // checks against 65534 then fail.
    struct stat atCreation {};
    SetSaveInterruptHookForTesting([&](SaveStage stage, const std::string& temporary) {
        if (stage == SaveStage::Created) {
            ::stat(temporary.c_str(), &atCreation);
        }
        return std::string();
    });
    ASSERT_TRUE(SaveDocumentFile(doc_, path).ok);
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, 65534u);
    EXPECT_EQ(after.st_gid, 65534u);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(atCreation.st_uid, 65534u);
    EXPECT_EQ(atCreation.st_gid, 65534u);
    EXPECT_EQ(ReadAll(path), SaveDocumentToBytes(doc_));
}

class StaleTemporaries : public DocumentSaveFile {
  protected:
    // A temporary as a save killed at its end leaves it: the save runs in a child that dies
    // once the temporary is complete.
    std::string KilledSave(const std::string& path) {
        // The child gets its own copy of the document and of the hook setting, so what it sets
        // below does not reach the parent.
        const pid_t child = ::fork();
        if (child == 0) {
            // SIGKILL cannot be caught, so no clean-up code runs and the temporary stays.
            // Returning a message would not do: then the save removes its temporary itself.
            SetSaveInterruptHookForTesting([](SaveStage stage, const std::string&) {
                if (stage == SaveStage::Complete) {
                    ::raise(SIGKILL);
                }
                return std::string();
            });
            // If the save does get through, the child leaves by _exit, without running the rest of
            // the tests, and the parent sees a normal exit instead of a signal.
            SaveDocumentFile(doc_, path);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status));
        // The parent cannot know the hex digits the child's save chose, so it finds the file by
        // the name pattern.
        for (const fs::directory_entry& entry : fs::directory_iterator(dir_)) {
            if (IsTemporaryNameOf(entry.path().filename().string(),
                                  fs::path(path).filename().string())) {
                return entry.path().string();
            }
        }
        ADD_FAILURE() << "no temporary left";
        return std::string();
    }
    // An hour back is enough for the clean-up to take a file as abandoned; a file just written is
    // left alone.
    static void Age(const std::string& path) {
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
};

TEST_F(StaleTemporaries, OpeningOrSavingRemovesOnlyAbandonedOnesOfThatFile) {
    const std::string path = Path("doc.pmo");
    ASSERT_TRUE(SaveDocumentFile(doc_, path).ok);
    const std::string killed = KilledSave(path);
    ASSERT_FALSE(killed.empty());
    EXPECT_EQ(ModeOf(killed), ModeOf(path));  // no more readable than the file
    Age(killed);
    // Beside it: a save in progress (it holds the lock), one just begun, others' names.
    const std::string writing = Path(".doc.pmo.00000000000000aa.tmp");
    const std::string young = Path(".doc.pmo.00000000000000bb.tmp");
    const std::string foreign[] = {Path(".other.pmo.00000000000000cc.tmp"),
                                   Path(".doc.pmo.00000000000000DD.tmp"), Path("doc.pmo.tmp")};
    // These are aged as well, so only their names can be what spares them.
    for (const std::string& p : foreign) {
        std::ofstream(p) << "x";
        Age(p);
    }
    std::ofstream(writing) << "x";
    std::ofstream(young) << "x";
    // As old as the killed one, so the lock alone can be what keeps it.
    Age(writing);
    // An flock lock belongs to this open of the file, so another open conflicts with it even
    // within the same process. That lets the test play the other saver without a second process.
    const int lock = ::open(writing.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);

    VorlanDoc opened;
    ASSERT_EQ(LoadDocumentFile(path, opened).status, LoadStatus::Ok);
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_TRUE(fs::exists(writing));
    EXPECT_TRUE(fs::exists(young));
    for (const std::string& p : foreign) {
        EXPECT_TRUE(fs::exists(p)) << p;
    }
    ::close(lock);

    // Once the writer is gone, the next save takes it too.
    ASSERT_TRUE(SaveDocumentFile(doc_, path).ok);
    EXPECT_FALSE(fs::exists(writing));
    EXPECT_TRUE(fs::exists(young));
    // Two for the document and the young temporary, plus the three foreign names: 5 entries.
    EXPECT_EQ(FilesInFolder(), 2u + std::size(foreign));
}
#endif

}  // namespace
}  // namespace vorlan
