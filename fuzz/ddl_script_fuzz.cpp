// Reads arbitrary bytes as a DDL script and imports what it finds into a fresh document: the
// report may say anything, but the tables read must all arrive as tables or bridges.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "import/ddl/ddl_script.h"
#include "import/to_diagram.h"
#include "model/vorlan_doc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vorlan;
    import::Report report;
    const import::Schema schema =
        import::ReadDdlScript(std::string_view(reinterpret_cast<const char*>(data), size), report);
    VorlanDoc doc;
    const import::BuildSummary summary = import::ImportIntoDocument(schema, doc, report);
    if (summary.facts + summary.dimensions + summary.bridges != schema.tables.size() ||
        summary.facts + summary.dimensions != doc.GetTables().size()) {
        __builtin_trap();
    }
    return 0;
}
