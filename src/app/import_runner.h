#pragma once

#include <string>
#include <vector>

#include "dialogs/import_dialogs.h"
#include "import/schema.h"

class QWidget;

namespace vorlan {

struct ImportReading {
    enum class Status { Read, Failed, Cancelled };
    Status status = Status::Failed;
    import::Schema schema;
    import::Report report;
    std::string error;  // Failed: a sentence naming the cause
};

// Reads the source on a worker thread while a progress dialog with Cancel keeps the window
// alive. Cancel returns at once; a connection or query still under way ends in the background
// and its result is dropped. The table filter is applied to what was read.
ImportReading ReadImportSource(QWidget* parent, const ImportSourceChoice& choice);

}  // namespace vorlan
