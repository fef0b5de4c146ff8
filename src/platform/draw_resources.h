#pragma once

#include <QFont>
#include <QPen>
#include <cstdint>
#include <functional>
#include <string_view>

namespace vorlan {

// The shared fonts and pens that the drawing context resolves the renderers' choices to.
struct DrawResources {
    QFont NormalFont;
    QFont BoldFont;
    QFont PrintFont;
    QFont PrintBoldFont;
    QPen RedPen;
    QPen DottedPen;
    QPen ThickPen;
    // The height of a row of NormalFont, measured on the screen-like device every painting
    // measures on: what the layout step lays tables out with.
    int32_t rowPitch = 0;
};

// "Arial" 12 and 8, normal and bold, sized so that the cell height is the one asked for.
DrawResources CreateDrawResources();

// Measures single lines of model bytes in NormalFont or BoldFont on the device rowPitch is
// measured on, as the painting shows them; keeps its answers, since layout asks again and again.
std::function<int32_t(std::string_view text, bool bold)> TextWidthMeasure(
    const DrawResources& resources);

// A copy that shares no data with `resources`, for drawing on another thread while the original
// stays in use: plain copies of fonts and pens share data that drawing fills in lazily (a font's
// engines, a pen's dash pattern). Made on the thread that uses the original.
DrawResources CopyForThread(const DrawResources& resources);

}  // namespace vorlan
