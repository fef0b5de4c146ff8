#pragma once

#include <cstdint>
#include <memory>

#include "model/diagram_item.h"

namespace vorlan {

// A new item of the concrete kind a stored type code names (3 to 6), or none for any other code.
// Construction takes a fresh identity and advances the name counters like any new item; the
// texts are left empty for the record that is read next.
std::unique_ptr<DiagramItem> MakeItemOfType(int32_t code);

}  // namespace vorlan
