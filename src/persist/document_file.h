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
    // For Ok: something worth a status-bar note (a damaged details block left out), or empty.
    std::string note;
};

// Reads a document from bytes / from a file into a new, empty document. Ok and NotDiagram
// leave the document ready for use with its modified flag cleared. After CutShort or
// Unreadable the document may hold part of the file: the caller must discard it and open
// no window for it (constructing the items has advanced the process-wide counters anyway).
// displayName names the file in the message; paths are in the system's narrow encoding.
LoadResult LoadDocumentFromBytes(std::string_view bytes, VorlanDoc& document,
                                 const std::string& displayName = std::string());
// Reads the file (regular files only) and loads it as above; a file whose first line is not
// the header is NotDiagram after its first few kilobytes. Opening a file also removes the
// stale temporaries that interrupted saves of it left (see RemoveStaleTemporaries).
LoadResult LoadDocumentFile(const std::string& path, VorlanDoc& document);

// The bytes of a document as saved.
std::string SaveDocumentToBytes(VorlanDoc& document);

struct SaveResult {
    bool ok = false;
    std::string message;  // why it failed, naming the file
};

// Replaces the file atomically: the old file stays intact until the new one is complete.
// A successful save clears the document's modified flag; a failed one leaves it set.
SaveResult SaveDocumentFile(VorlanDoc& document, const std::string& path);

}  // namespace vorlan
