#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "persist/document_file.h"

namespace vorlan {

// Writes bytes to a temporary file beside `path`, flushes it to the disk, then renames it
// over `path`. On any failure the temporary file is removed and the old file is untouched.
// An existing target keeps its permissions, and its owner and group where the saver may set
// them; the temporary file has them before its first byte, so it is never readable by anyone
// who may not read the target (a new file is private until it is complete). A symbolic link
// keeps pointing at its file. A target that exists and is not a plain file is refused.
SaveResult WriteFileAtomically(const std::string& path, std::string_view bytes);

// Removes the temporaries that interrupted saves of `path` left beside it: only files of
// exactly the name pattern the saves use, belonging to this user, that no save is writing
// (a save holds a lock on its temporary; on Windows it keeps it from being deleted) and that
// are some seconds old. Quiet on failure. Returns how many were removed.
int RemoveStaleTemporaries(const std::string& path);

// Whether a file name is that of a temporary of a save of the file named `target`.
bool IsTemporaryNameOf(std::string_view name, std::string_view target);

enum class SaveStage {
    Created,   // the temporary file exists, nothing is written into it yet
    Complete,  // it holds every byte and is about to replace the target
};

// Called at each stage with the temporary's path. A non-empty answer makes the save fail with
// that reason; lets tests look at a save in progress and interrupt it.
using SaveInterruptHook =
    std::function<std::string(SaveStage stage, const std::string& temporaryPath)>;
void SetSaveInterruptHookForTesting(SaveInterruptHook hook);

}  // namespace vorlan
