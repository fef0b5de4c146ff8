#include "model/layout.h"

#include "model/table.h"

namespace vorlan {

RowBox LayoutTable(const Table& table, int64_t rows, int32_t pitch) {
    RowBox box;
    box.pitch = pitch;
    box.header = ClampToInt32(int64_t{pitch} + 2 * TextMargin);
    box.bodyTop = ClampToInt32(int64_t{table.y} + box.header);
    box.bodyBottom = ClampToInt32(int64_t{box.bodyTop} + rows * pitch + 2 * TextMargin);
    box.rowTop = ClampToInt32(int64_t{box.bodyTop} + TextMargin);
    return box;
}

}  // namespace vorlan
