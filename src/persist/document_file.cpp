#include "persist/document_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <new>
#include <system_error>

#include "model/texts.h"
#include "model/vorlan_doc.h"
#include "persist/atomic_file.h"
#include "persist/byte_archive.h"
#include "persist/file_path.h"

namespace vorlan {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHeader = "Vorlan Document v1.00";

std::string Quoted(const std::string& name) {
    return "\"" + (name.empty() ? Tr("vorlan::DocumentFile", "untitled") : name) + "\"";
}

LoadResult Unreadable(const std::string& name, const std::string& reason) {
    return LoadResult{
        LoadStatus::Unreadable,
        FillIn(Tr("vorlan::DocumentFile", "Cannot open the file %1: %2."), {Quoted(name), reason}),
        {}};
}

// Whether the first line is the header. Looks at the header's bytes and the line end only:
// a file without line breaks must not be copied whole to learn that it is something else.
bool StartsWithHeader(std::string_view bytes) {
    if (bytes.substr(0, kHeader.size()) != kHeader) {
        return false;
    }
    const std::string_view rest = bytes.substr(kHeader.size());
    return rest.empty() || rest[0] == '\n' || rest.substr(0, 2) == "\r\n";
}

// Enough of a file to tell whether it is a diagram.
constexpr size_t kHeaderProbeBytes = 4096;

}  // namespace

LoadResult LoadDocumentFromBytes(std::string_view bytes, VorlanDoc& document,
                                 const std::string& displayName) {
    if (!StartsWithHeader(bytes)) {
        document.SetModifiedFlag(false);
        return LoadResult{LoadStatus::NotDiagram, {}, {}};
    }
    ByteReader reader(bytes);
    try {
        document.Serialize(reader);
    } catch (const std::bad_alloc&) {
        return Unreadable(displayName,
                          Tr("vorlan::DocumentFile", "there is not enough memory to load it"));
    }
    if (reader.Failed()) {
        return LoadResult{LoadStatus::CutShort,
                          FillIn(Tr("vorlan::DocumentFile",
                                    "Cannot open the file %1: it ends before the diagram is "
                                    "complete. The file is damaged or is not a Vorlan document."),
                                 {Quoted(displayName)}),
                          {}};
    }
    document.SetModifiedFlag(false);
    LoadResult ok;
    if (document.DroppedDetails()) {
        ok.note = FillIn(Tr("vorlan::DocumentFile",
                            "The column details in %1 were damaged and have been left out."),
                         {Quoted(displayName)});
    }
    return ok;
}

LoadResult LoadDocumentFile(const std::string& path, VorlanDoc& document) {
    std::error_code ec;
    const fs::file_status status = fs::status(FsPath(path), ec);
    if (ec) {
        return Unreadable(path, ErrorText(ec));
    }
    // A pipe or a device could deliver bytes without end; a document is a plain file.
    if (!fs::is_regular_file(status)) {
        return Unreadable(path, fs::is_directory(status)
                                    ? Tr("vorlan::DocumentFile", "it is a folder")
                                    : Tr("vorlan::DocumentFile", "it is not a regular file"));
    }
    const uintmax_t size = fs::file_size(FsPath(path), ec);
    if (ec) {
        return Unreadable(path, ErrorText(ec));
    }
    errno = 0;
    std::FILE* file = OpenFile(FsPath(path), "rb");
    if (file == nullptr) {
        return Unreadable(path, ErrorText(std::error_code(errno, std::generic_category())));
    }
    RemoveStaleTemporaries(path);
    // The header first: a file that is something else is told so after a few kilobytes,
    // whatever its size.
    std::string bytes(size_t(std::min<uintmax_t>(size, kHeaderProbeBytes)), '\0');
    size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), file);
    if (got == bytes.size() && got < size && StartsWithHeader(bytes)) {
        try {
            bytes.resize(size_t(size));
        } catch (const std::exception&) {
            std::fclose(file);
            return Unreadable(path,
                              Tr("vorlan::DocumentFile", "there is not enough memory to load it"));
        }
        // Reads at most the size found above: a file that grows meanwhile cannot make it more.
        got += std::fread(bytes.data() + got, 1, bytes.size() - got, file);
    }
    const bool failed = std::ferror(file) != 0;
    const int error = errno;
    std::fclose(file);
    if (failed) {
        return Unreadable(path,
                          ErrorText(std::error_code(error ? error : EIO, std::generic_category())));
    }
    bytes.resize(got);
    return LoadDocumentFromBytes(bytes, document, path);
}

std::string SaveDocumentToBytes(VorlanDoc& document) {
    std::string out;
    ByteWriter writer(out);
    document.Serialize(writer);
    return out;
}

SaveResult SaveDocumentFile(VorlanDoc& document, const std::string& path) {
    std::string bytes;
    try {
        bytes = SaveDocumentToBytes(document);
    } catch (const std::bad_alloc&) {
        return SaveResult{false,
                          FillIn(Tr("vorlan::DocumentFile",
                                    "Cannot save the file \"%1\": there is not enough memory."),
                                 {path})};
    }
    SaveResult result = WriteFileAtomically(path, bytes);
    if (result.ok) {
        document.SetModifiedFlag(false);
    }
    return result;
}

}  // namespace vorlan
