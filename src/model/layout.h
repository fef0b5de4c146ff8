#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace vorlan {

class Table;
class Relationship;
struct ItemGeometry;

// The space between a table's frame and its texts.
inline constexpr int32_t TextMargin = 3;

// What the layout step needs to know of text: the height of one row of the normal font, in
// canvas units, measured as the painting measures it.
class TextMetrics {
  public:
    virtual ~TextMetrics() = default;
    virtual int32_t RowPitch() const = 0;
};

class FixedTextMetrics : public TextMetrics {
  public:
    explicit FixedTextMetrics(int32_t pitch) : pitch_(pitch) {}
    int32_t RowPitch() const override { return pitch_; }

  private:
    int32_t pitch_;
};

// Where the parts of a table lie for a row pitch; sums saturate at the ends of the 32-bit range.
struct RowBox {
    int32_t pitch = 0;
    int32_t header = 0;
    int32_t bodyTop = 0;
    int32_t bodyBottom = 0;
    int32_t rowTop = 0;
};
RowBox LayoutTable(const Table& table, int64_t rows, int32_t pitch);

}  // namespace vorlan
