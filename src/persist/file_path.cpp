/*
 * Converts file names between byte strings and filesystem paths, words system errors and opens
 * files, with one set of definitions for Windows and another for other systems. Names pass through
 * FsPath before either opening function can take them. The functions share no state, and a failed
 * open comes back as null.
 */
#include "persist/file_path.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#endif

namespace vorlan {

namespace fs = std::filesystem;

#ifdef _WIN32

fs::path FsPath(const std::string& name) {
    return fs::path(std::u8string(name.begin(), name.end()));
}

std::string PathText(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string ErrorText(const std::error_code& error) {
    const std::string text = error.message();
    if (text.empty()) {
        return text;
    }
    // With no output buffer the call only measures. The explicit source length leaves out the
    // terminator, so "abc" gives 3, and the string sized from it has no stray zero at its end.
    const int wideLength =
        ::MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0);
    if (wideLength <= 0) {
        return text;
    }
    std::wstring wide(size_t(wideLength), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), wide.data(), wideLength);
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
    if (length <= 0) {
        return text;
    }
    std::string utf8(size_t(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, utf8.data(), length, nullptr,
                          nullptr);
    return utf8;
}

std::FILE* OpenFile(const fs::path& path, const char* mode) {
    // Widening char by char suffices for ASCII modes: "rb" becomes L"rb".
    std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
    return ::_wfopen(path.c_str(), wideMode.c_str());
}

// Not every runtime takes fopen's "x"; the exclusive open underneath it does.
std::FILE* CreateNewFile(const fs::path& path) {
    const int fd =
        ::_wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) {
        return nullptr;
    }
    // On success the stream owns fd and fclose closes it; on failure fd is still ours to close.
    std::FILE* file = ::_fdopen(fd, "wb");
    if (file == nullptr) {
        ::_close(fd);
    }
    return file;
}

#else

fs::path FsPath(const std::string& name) {
    return fs::path(name);
}

std::string PathText(const fs::path& path) {
    return path.string();
}

std::string ErrorText(const std::error_code& error) {
    return error.message();
}

std::FILE* OpenFile(const fs::path& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

std::FILE* CreateNewFile(const fs::path& path) {
    // The "x" makes an existing file fail the open instead of being truncated.
    return std::fopen(path.c_str(), "wbx");
}

#endif

}  // namespace vorlan
