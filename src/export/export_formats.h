#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>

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
// A PNG export holds at most about this much memory, whatever the picture's proportions: it
// paints tiles of a band of rows and encodes the band's rows as they are done.
inline constexpr size_t kPngMemoryBudget = size_t{256} << 20;
// Whether a picture that wide can be encoded within the budget at all (a row must be whole).
bool PngFitsBudget(int64_t width, size_t budget = kPngMemoryBudget);
// Empty when the picture cannot be made (see PngFitsBudget).
QByteArray ExportPng(VorlanDoc& document, const DrawResources& resources, const Rect& area,
                     double scale, size_t budget = kPngMemoryBudget);

}  // namespace vorlan
