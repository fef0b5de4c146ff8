#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace vorlan {

// File names cross the plain C++ layers as byte strings: the system's own bytes on POSIX
// systems, UTF-8 on Windows, whose narrow file functions go through the ANSI code page and
// would lose every character it lacks.
std::filesystem::path FsPath(const std::string& name);
std::string PathText(const std::filesystem::path& path);

// The system's description of an error, in the encoding the names are in: on Windows it
// comes in the ANSI code page and is turned into UTF-8, so a message holding both a name and
// a reason has one encoding.
std::string ErrorText(const std::error_code& error);

// fopen for such a path ("rb", "wb" and the like).
std::FILE* OpenFile(const std::filesystem::path& path, const char* mode);

// Opens a file that must not exist yet for binary writing; sets errno (EEXIST when it does).
std::FILE* CreateNewFile(const std::filesystem::path& path);

}  // namespace vorlan
