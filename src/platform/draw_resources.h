#pragma once

#include <QFont>
#include <QPen>
#include <cstdint>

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

}  // namespace vorlan
