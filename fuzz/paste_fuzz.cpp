// Pastes arbitrary bytes as a clipboard block into a fresh document, once as the clipboard
// reports them and once with the reported size cut short, then copies everything back out.
#include <cstddef>
#include <cstdint>
#include <span>

#include "model/vorlan_doc.h"
#include "persist/clip_block.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vorlan;
    const std::span<const uint8_t> whole(data, size);
    // The first byte, when there is one, picks how much of the rest the clipboard admits to.
    const size_t shorter = size == 0 ? 0 : size - 1 - (data[0] % size);

    for (const std::span<const uint8_t> block : {whole, whole.first(shorter)}) {
        VorlanDoc doc;
        const size_t pasted = PasteBlock(doc, block, Point{-160, -120});
        if (pasted != doc.ItemCount()) {
            __builtin_trap();
        }
        doc.SelectAll(true);
        ClipBytes copy;
        if (CopySelectionBlock(doc, copy)) {
            // What this program writes it must read back whole.
            VorlanDoc again;
            if (PasteBlock(again, copy, Point{}) != pasted) {
                __builtin_trap();
            }
        }
        doc.DeleteSelected();
    }
    return 0;
}
