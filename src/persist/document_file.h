#pragma once

#include <string>
#include <string_view>

namespace vorlan {

class VorlanDoc;

enum class LoadStatus {
    Ok,          // the document was read
    NotDiagram,  // the first line is not the document header: the document stays empty
    CutShort,    // the file ended inside a record: no document may be opened
    Unreadable,  // the file could not be opened or read
};

struct LoadResult {
    LoadStatus status = LoadStatus::Ok;
    std::string message;  // a clear sentence naming the file, empty for Ok and NotDiagram
};

// Reads a document from bytes / from a file into an empty document.
LoadResult LoadDocumentFromBytes(std::string_view bytes, VorlanDoc& document,
                                 const std::string& displayName = std::string());
LoadResult LoadDocumentFile(const std::string& path, VorlanDoc& document);

// The bytes of a document as saved.
std::string SaveDocumentToBytes(VorlanDoc& document);

struct SaveResult {
    bool ok = false;
    std::string message;  // why it failed, naming the file
};

// Replaces the file atomically: the old file stays intact until the new one is complete.
SaveResult SaveDocumentFile(VorlanDoc& document, const std::string& path);

}  // namespace vorlan
