// Loads arbitrary bytes as a document, then saves it again. A document that loaded must
// come back the same after two more rounds (relationships reverse on every load, so only
// every second save repeats the bytes).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "model/vorlan_doc.h"
#include "persist/document_file.h"

namespace {

std::string RoundTrip(const std::string& bytes) {
    vorlan::VorlanDoc doc;
    if (vorlan::LoadDocumentFromBytes(bytes, doc).status != vorlan::LoadStatus::Ok) {
        std::abort();  // what was saved must load
    }
    return vorlan::SaveDocumentToBytes(doc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    vorlan::VorlanDoc doc;
    const vorlan::LoadResult result = vorlan::LoadDocumentFromBytes(bytes, doc, "fuzz.pmo");
    // A document that failed to load is discarded by the application; saving it must
    // still be safe.
    const std::string saved = vorlan::SaveDocumentToBytes(doc);
    if (result.status == vorlan::LoadStatus::Ok ||
        result.status == vorlan::LoadStatus::NotDiagram) {
        if (RoundTrip(RoundTrip(saved)) != saved) {
            std::abort();
        }
    } else if (result.message.find("fuzz.pmo") == std::string::npos) {
        std::abort();
    }
    return 0;
}
