#pragma once

#include <cstdint>

#include "model/relationship.h"
#include "model/table.h"

namespace vorlan::layout {

// The width the layout reckons with for a table. Every width in the layout comes from here, so
// that tables of different widths need a change in one place only.
inline int64_t FrameWidth(const TableFrame& frame) {
    return frame.width;
}

}  // namespace vorlan::layout
