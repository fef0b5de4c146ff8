#include "persist/atomic_file.h"

#include "persist/file_path.h"

#include "model/texts.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vorlan {

namespace fs = std::filesystem;

namespace {

// ".NAME.<16 hex digits>.tmp" beside NAME.
constexpr std::string_view kTemporaryEnd = ".tmp";
constexpr size_t kRandomDigits = 16;

// A temporary this young may belong to a save that has created it and not yet locked it.
constexpr std::time_t kStaleSeconds = 10;

SaveInterruptHook& InterruptHook() {
    static SaveInterruptHook hook;
    return hook;
}

std::string RunHook(SaveStage stage, const fs::path& temporary) {
    return InterruptHook() ? InterruptHook()(stage, PathText(temporary)) : std::string();
}

std::string ErrnoText(int error) {
    return ErrorText(std::error_code(error, std::generic_category()));
}

SaveResult Failure(const std::string& path, const std::string& reason) {
    return SaveResult{false, FillIn(Tr("vorlan::DocumentFile", "Cannot save the file \"%1\": %2."),
                                    {path, reason})};
}

fs::path FolderOf(const fs::path& target) {
    return target.has_parent_path() ? target.parent_path() : fs::path(".");
}

// Saves replace the file a link points at, not the link.
fs::path ResolvedTarget(const std::string& path) {
    std::error_code ec;
    const fs::path target = FsPath(path);
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        const fs::path resolved = fs::weakly_canonical(target, ec);
        if (!ec) {
            return resolved;
        }
    }
    return target;
}

fs::path TemporaryName(const fs::path& target) {
    static std::mt19937_64 random{std::random_device{}()};
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(random()));
    fs::path name(".");
    name += target.filename();
    name += suffix;
    return FolderOf(target) / name;
}

#ifdef _WIN32

// Flushes the file's data to the disk, so that the rename never exposes a file whose
// contents are still only in memory.
bool SyncFile(std::FILE* file) {
    return _commit(_fileno(file)) == 0;
}

// Creates a new file that did not exist before, so a stray file of the same name is never
// overwritten.
std::FILE* CreateTemporary(const fs::path& target, fs::path& temporary, int& error) {
    for (int attempt = 0; attempt < 32; ++attempt) {
        temporary = TemporaryName(target);
        errno = 0;
        if (std::FILE* file = CreateNewFile(temporary)) {
            return file;
        }
        error = errno;
        if (error != EEXIST) {
            return nullptr;
        }
    }
    return nullptr;
}

SaveResult WriteAndReplace(const std::string& path, const fs::path& target,
                           const fs::file_status& old, std::string_view bytes) {
    fs::path temporary;
    int error = 0;
    std::FILE* file = CreateTemporary(target, temporary, error);
    if (file == nullptr) {
        return Failure(path,
                       FillIn(Tr("vorlan::DocumentFile", "cannot create a file in its folder (%1)"),
                              {ErrnoText(error)}));
    }
    auto discard = [&](const std::string& reason) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return Failure(path, reason);
    };
    if (const std::string reason = RunHook(SaveStage::Created, temporary); !reason.empty()) {
        std::fclose(file);
        return discard(reason);
    }
    errno = 0;
    const bool written =
        bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool flushed = written && std::fflush(file) == 0;
    const int writeError = errno;
    const bool synced = flushed && SyncFile(file);
    const int syncError = errno;
    const bool closed = std::fclose(file) == 0;
    const int closeError = errno;
    if (!written || !flushed) {
        return discard(FillIn(Tr("vorlan::DocumentFile", "writing failed (%1)"),
                              {ErrnoText(writeError ? writeError : EIO)}));
    }
    if (!synced) {
        return discard(FillIn(Tr("vorlan::DocumentFile", "flushing to the disk failed (%1)"),
                              {ErrnoText(syncError)}));
    }
    if (!closed) {
        return discard(FillIn(Tr("vorlan::DocumentFile", "writing failed (%1)"),
                              {ErrnoText(closeError ? closeError : EIO)}));
    }
    std::error_code ec;
    if (fs::exists(old)) {
        fs::permissions(temporary, old.permissions(), fs::perm_options::replace, ec);
    }
    if (const std::string reason = RunHook(SaveStage::Complete, temporary); !reason.empty()) {
        return discard(reason);
    }
    // The standard library moves with replacement of an existing file.
    fs::rename(temporary, target, ec);
    if (ec) {
        return discard(
            FillIn(Tr("vorlan::DocumentFile", "it cannot be replaced (%1)"), {ErrorText(ec)}));
    }
    return SaveResult{true, std::string()};
}

#else

// Makes the rename itself durable. Best effort: not every file system allows it.
void SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The permission bits a new file gets from this process: 0666 less the umask. The umask is
// read from the kernel where it says, since setting it to learn it races with other threads.
mode_t NewFileMode() {
    if (std::ifstream status("/proc/self/status"); status) {
        std::string line;
        while (std::getline(status, line)) {
            unsigned mask = 0;
            if (std::sscanf(line.c_str(), "Umask: %o", &mask) == 1) {
                return 0666 & ~mode_t(mask);
            }
        }
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~mask;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = EIO;
            }
            return false;
        }
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

// A new file only this user may open, locked for as long as the save writes it, so that a
// clean-up of stale temporaries leaves it alone.
int CreateTemporary(const fs::path& target, fs::path& temporary, int& error) {
    for (int attempt = 0; attempt < 32; ++attempt) {
        temporary = TemporaryName(target);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::flock(fd, LOCK_EX);
            return fd;
        }
        error = errno;
        if (error != EEXIST) {
            return -1;
        }
    }
    return -1;
}

// Gives the temporary the target's owner and group where this user may (root may give both,
// a member of the target's group that group), then the target's mode. The owner goes first:
// changing it clears the set-user bits.
void InheritTarget(int fd, const struct stat& old) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        (void)::fchown(fd, uid_t(-1), old.st_gid);
    }
    ::fchmod(fd, old.st_mode & 07777);
}

SaveResult WriteAndReplace(const std::string& path, const fs::path& target,
                           const fs::file_status& oldStatus, std::string_view bytes) {
    struct stat old {};
    const bool exists = fs::exists(oldStatus) && ::stat(target.c_str(), &old) == 0;
    fs::path temporary;
    int error = 0;
    const int fd = CreateTemporary(target, temporary, error);
    if (fd < 0) {
        return Failure(path,
                       FillIn(Tr("vorlan::DocumentFile", "cannot create a file in its folder (%1)"),
                              {ErrnoText(error)}));
    }
    // Closing releases the lock, so the file goes first.
    auto discard = [&](const std::string& reason) {
        ::unlink(temporary.c_str());
        ::close(fd);
        return Failure(path, reason);
    };
    if (exists) {
        InheritTarget(fd, old);
    }
    if (const std::string reason = RunHook(SaveStage::Created, temporary); !reason.empty()) {
        return discard(reason);
    }
    errno = 0;
    if (!WriteAll(fd, bytes)) {
        return discard(FillIn(Tr("vorlan::DocumentFile", "writing failed (%1)"),
                              {ErrnoText(errno ? errno : EIO)}));
    }
    if (::fsync(fd) != 0) {
        return discard(FillIn(Tr("vorlan::DocumentFile", "flushing to the disk failed (%1)"),
                              {ErrnoText(errno)}));
    }
    if (!exists) {
        ::fchmod(fd, NewFileMode());
    }
    if (const std::string reason = RunHook(SaveStage::Complete, temporary); !reason.empty()) {
        return discard(reason);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        return discard(
            FillIn(Tr("vorlan::DocumentFile", "it cannot be replaced (%1)"), {ErrnoText(errno)}));
    }
    // The bytes are on the disk already; what closing could report no longer matters.
    ::close(fd);
    SyncFolder(FolderOf(target));
    return SaveResult{true, std::string()};
}

#endif

// Whether a temporary of the pattern was left by a save that ended without finishing, and is
// gone now. A save's temporary is never taken from it.
#ifdef _WIN32
bool RemoveIfAbandoned(const fs::path& candidate) {
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(candidate, ec)) || ec) {
        return false;
    }
    const fs::file_time_type written = fs::last_write_time(candidate, ec);
    if (ec || fs::file_time_type::clock::now() - written < std::chrono::seconds(kStaleSeconds)) {
        return false;
    }
    // A save holds its temporary open without sharing its deletion, so removing one that is
    // being written fails.
    return fs::remove(candidate, ec) && !ec;
}
#else
bool RemoveIfAbandoned(const fs::path& candidate) {
    struct stat seen {};
    if (::lstat(candidate.c_str(), &seen) != 0 || !S_ISREG(seen.st_mode) ||
        (seen.st_uid != ::geteuid() && ::geteuid() != 0) ||
        std::time(nullptr) - seen.st_mtime < kStaleSeconds) {
        return false;
    }
    const int fd = ::open(candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // A save in progress holds the lock; the inode check makes sure the name still names the
    // file that was looked at.
    struct stat opened {};
    const bool removed = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 &&
                         opened.st_ino == seen.st_ino && opened.st_dev == seen.st_dev &&
                         ::unlink(candidate.c_str()) == 0;
    ::close(fd);
    return removed;
}
#endif

}  // namespace

void SetSaveInterruptHookForTesting(SaveInterruptHook hook) {
    InterruptHook() = std::move(hook);
}

bool IsTemporaryNameOf(std::string_view name, std::string_view target) {
    const size_t fixed = 1 + target.size() + 1 + kRandomDigits + kTemporaryEnd.size();
    if (target.empty() || name.size() != fixed || name[0] != '.' ||
        name.substr(1, target.size()) != target || name[1 + target.size()] != '.' ||
        name.substr(name.size() - kTemporaryEnd.size()) != kTemporaryEnd) {
        return false;
    }
    for (const char c : name.substr(2 + target.size(), kRandomDigits)) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

int RemoveStaleTemporaries(const std::string& path) {
    std::error_code ec;
    const fs::path target = ResolvedTarget(path);
    const std::string name = PathText(target.filename());
    if (name.empty()) {
        return 0;
    }
    fs::directory_iterator it(FolderOf(target), ec);
    if (ec) {
        return 0;
    }
    int removed = 0;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) {
            break;
        }
        const fs::path& candidate = it->path();
        if (IsTemporaryNameOf(PathText(candidate.filename()), name) &&
            RemoveIfAbandoned(candidate)) {
            ++removed;
        }
    }
    return removed;
}

SaveResult WriteFileAtomically(const std::string& path, std::string_view bytes) {
    if (path.empty()) {
        return Failure(path, Tr("vorlan::DocumentFile", "no file name was given"));
    }
    std::error_code ec;
    const fs::path target = ResolvedTarget(path);
    const fs::file_status old = fs::status(target, ec);
    if (fs::is_directory(old)) {
        return Failure(path, Tr("vorlan::DocumentFile", "a folder of that name exists"));
    }
    // A device or a pipe would be replaced by a plain file, or, written to directly, could
    // swallow the bytes without a word.
    if (fs::exists(old) && !fs::is_regular_file(old)) {
        return Failure(path, Tr("vorlan::DocumentFile", "it is not a plain file"));
    }
    SaveResult result = WriteAndReplace(path, target, old, bytes);
    if (result.ok) {
        RemoveStaleTemporaries(PathText(target));
    }
    return result;
}

}  // namespace vorlan
