#pragma once

#include <QByteArray>

#include "model/geometry.h"

class QImage;
class QPainter;

namespace vorlan {

class VorlanDoc;
struct DrawResources;

// The device fonts are measured on: screen-like, so that heights match what the editor shows.
QImage& ExportMeasureDevice();

// Paints the diagram as the screen shows it, canvas point `area.left, area.top` at (0, 0).
void PaintForExport(QPainter& painter, VorlanDoc& document, const DrawResources& resources,
                    const Rect& area);

// The bytes of each picture format for the area of the diagram (heights already stored).
QByteArray ExportSvg(VorlanDoc& document, const DrawResources& resources, const Rect& area);
QByteArray ExportPng(VorlanDoc& document, const DrawResources& resources, const Rect& area,
                     double scale);

}  // namespace vorlan
