#include "persist/atomic_file.h"

#include "persist/file_path.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vorlan {

namespace fs = std::filesystem;

namespace {

SaveInterruptHook& InterruptHook() {
    static SaveInterruptHook hook;
    return hook;
}

std::string ErrnoText(int error) {
    return ErrorText(std::error_code(error, std::generic_category()));
}

SaveResult Failure(const std::string& path, const std::string& reason) {
    return SaveResult{false, "Cannot save the file \"" + path + "\": " + reason + "."};
}

// Flushes the file's data to the disk, so that the rename never exposes a file whose
// contents are still only in memory.
bool SyncFile(std::FILE* file) {
#ifdef _WIN32
    return _commit(_fileno(file)) == 0;
#else
    return ::fsync(fileno(file)) == 0;
#endif
}

// Makes the rename itself durable. Best effort: not every file system allows it.
void SyncFolder(const fs::path& folder) {
#ifndef _WIN32
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    (void)folder;
#endif
}

// Creates a new file that did not exist before ("x"), so a stray file of the same name
// is never overwritten.
std::FILE* CreateTemporary(const fs::path& target, fs::path& temporary, int& error) {
    static std::mt19937_64 random{std::random_device{}()};
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    for (int attempt = 0; attempt < 32; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".%016llx.tmp",
                      static_cast<unsigned long long>(random()));
        fs::path name(".");
        name += target.filename();
        name += suffix;
        temporary = folder / name;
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

}  // namespace

void SetSaveInterruptHookForTesting(SaveInterruptHook hook) {
    InterruptHook() = std::move(hook);
}

SaveResult WriteFileAtomically(const std::string& path, std::string_view bytes) {
    if (path.empty()) {
        return Failure(path, "no file name was given");
    }
    std::error_code ec;
    fs::path target = FsPath(path);
    // Replace the file a link points at, not the link.
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        const fs::path resolved = fs::weakly_canonical(target, ec);
        if (!ec) {
            target = resolved;
        }
    }
    const fs::file_status old = fs::status(target, ec);
    if (fs::is_directory(old)) {
        return Failure(path, "a folder of that name exists");
    }
    // A device or a pipe would be replaced by a plain file, or, written to directly, could
    // swallow the bytes without a word.
    if (fs::exists(old) && !fs::is_regular_file(old)) {
        return Failure(path, "it is not a plain file");
    }

    fs::path temporary;
    int error = 0;
    std::FILE* file = CreateTemporary(target, temporary, error);
    if (file == nullptr) {
        return Failure(path, "cannot create a file in its folder (" + ErrnoText(error) + ")");
    }
    auto discard = [&](const std::string& reason) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return Failure(path, reason);
    };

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
        return discard("writing failed (" + ErrnoText(writeError ? writeError : EIO) + ")");
    }
    if (!synced) {
        return discard("flushing to the disk failed (" + ErrnoText(syncError) + ")");
    }
    if (!closed) {
        return discard("writing failed (" + ErrnoText(closeError ? closeError : EIO) + ")");
    }

    if (fs::exists(old)) {
        fs::permissions(temporary, old.permissions(), fs::perm_options::replace, ec);
    }
    if (InterruptHook()) {
        const std::string reason = InterruptHook()(PathText(temporary));
        if (!reason.empty()) {
            return discard(reason);
        }
    }
    // Replaces an existing target in one step on POSIX; on Windows the standard library
    // moves with replacement of an existing file as well.
    fs::rename(temporary, target, ec);
    if (ec) {
        return discard("it cannot be replaced (" + ErrorText(ec) + ")");
    }
    SyncFolder(target.has_parent_path() ? target.parent_path() : fs::path("."));
    return SaveResult{true, std::string()};
}

}  // namespace vorlan
