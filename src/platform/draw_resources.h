#pragma once

#include <QFont>
#include <QPen>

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
};

// "Arial" 12 and 8, normal and bold, sized so that the cell height is the one asked for.
DrawResources CreateDrawResources();

}  // namespace vorlan
