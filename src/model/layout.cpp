/*
 * Works out the vertical parts of a table from its y, a row count and a pitch, and separately the
 * width its texts need. Both results are computed from the arguments without changing the table.
 */
#include "model/layout.h"

#include <algorithm>

#include "model/relationship.h"
#include "model/table.h"

namespace vorlan {

RowBox LayoutTable(const Table& table, int64_t rows, int32_t pitch) {
    RowBox box;
    box.pitch = pitch;
    // With y 100, pitch 16 and 3 rows, header is 22, bodyTop 122, bodyBottom 176 and rowTop 125.
    box.header = ClampToInt32(int64_t{pitch} + 2 * TextMargin);
    box.bodyTop = ClampToInt32(int64_t{table.y} + box.header);
    box.bodyBottom = ClampToInt32(int64_t{box.bodyTop} + rows * pitch + 2 * TextMargin);
    box.rowTop = ClampToInt32(int64_t{box.bodyTop} + TextMargin);
    return box;
}

int32_t TypedTableWidth(const Table& table, const TextMetrics& metrics) {
    // The widest text, stopping early once nothing can widen the table further.
    constexpr int64_t kWidestText = MaxTableWidth - 2 * TextMargin;
    int64_t widest = metrics.TextWidth(HeaderText(table), false);
    auto row = [&](const Attribute& attribute, std::string_view mark, bool bold) {
        if (widest < kWidestText) {
            widest =
                std::max<int64_t>(widest, metrics.TextWidth(RowText(attribute, true, mark), bold));
        }
    };
    // The key is measured apart since its row is bold and marked. It may also be a retired
    // attribute, which the loop over the attributes would miss.
    const Attribute* key = table.TypeCode() == kDimensionCode
                               ? static_cast<const DimensionTable&>(table).primaryKey
                               : nullptr;
    if (key != nullptr) {
        row(*key, PrimaryKeyMark(), true);
    }
    for (const auto& attribute : table.attributes) {
        if (attribute.get() != key) {
            row(*attribute, {}, false);
        }
    }
    const std::string foreignMark = ForeignKeyMark();
    for (const Attribute* inherited : InheritedKeys(table)) {
        row(*inherited, foreignMark, false);
    }
    const int64_t needed = std::clamp<int64_t>(widest + 2 * TextMargin, TableWidth, MaxTableWidth);
    // Rounds up to the grid: with a step of 5, 107 becomes 110 and 110 stays. MaxTableWidth has to
    // be a multiple of SnapStep for the upper limit to hold after this.
    return ClampToInt32((needed + SnapStep - 1) / SnapStep * SnapStep);
}

}  // namespace vorlan
