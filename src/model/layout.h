#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "model/geometry.h"

namespace vorlan {

class Table;
class Relationship;
struct ItemGeometry;

// The space between a table's frame and its texts.
inline constexpr int32_t TextMargin = 3;

// What the layout step needs to know of text: the height of one row of the normal font and
// the width of a line of text in the normal or bold font, in canvas units, measured as the
// painting measures them.
class TextMetrics {
  public:
    virtual ~TextMetrics() = default;
    virtual int32_t RowPitch() const = 0;
    // `text` is the model's bytes, as drawn.
    virtual int32_t TextWidth(std::string_view text, bool bold) const = 0;
};

// Every byte `byteWidth` wide, in either font.
class FixedTextMetrics : public TextMetrics {
  public:
    explicit FixedTextMetrics(int32_t pitch, int32_t byteWidth = 0)
        : pitch_(pitch), byteWidth_(byteWidth) {}
    int32_t RowPitch() const override { return pitch_; }
    int32_t TextWidth(std::string_view text, bool) const override {
        return ClampToInt32(int64_t(text.size()) * byteWidth_);
    }

  private:
    int32_t pitch_;
    int32_t byteWidth_;
};

// Widths from a measure the layers with fonts supply.
class MeasuredTextMetrics : public TextMetrics {
  public:
    using Measure = std::function<int32_t(std::string_view text, bool bold)>;
    MeasuredTextMetrics(int32_t pitch, Measure measure)
        : pitch_(pitch), measure_(std::move(measure)) {}
    int32_t RowPitch() const override { return pitch_; }
    int32_t TextWidth(std::string_view text, bool bold) const override {
        return measure_(text, bold);
    }

  private:
    int32_t pitch_;
    Measure measure_;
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

// The width a table needs to show its header and its rows with their types: never less than
// TableWidth nor more than MaxTableWidth, on the snapping grid so that ends on its right side
// stay on it.
int32_t TypedTableWidth(const Table& table, const TextMetrics& metrics);

}  // namespace vorlan
