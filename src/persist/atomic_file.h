#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "persist/document_file.h"

namespace vorlan {

// Writes bytes to a temporary file beside `path`, flushes it to the disk, then renames it
// over `path`. On any failure the temporary file is removed and the old file is untouched.
// An existing target keeps its permissions; a symbolic link keeps pointing at its file. A
// target that exists and is not a plain file (a device, a pipe) is refused.
SaveResult WriteFileAtomically(const std::string& path, std::string_view bytes);

// Called after the temporary file is complete and before it replaces the target. A
// non-empty answer makes the save fail with that reason; lets tests interrupt a save.
using SaveInterruptHook = std::function<std::string(const std::string& temporaryPath)>;
void SetSaveInterruptHookForTesting(SaveInterruptHook hook);

}  // namespace vorlan
