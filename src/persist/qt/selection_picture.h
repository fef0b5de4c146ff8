#pragma once

#include <QByteArray>
#include <QImage>

namespace vorlan {

class VorlanDoc;
struct DrawResources;

// The picture of the selected items that Copy offers to other programs, as SVG and as a bitmap
// of one canvas unit per pixel, framed in white 5 units around the items. With nothing selected
// both are an empty 1 x 1 picture.
struct SelectionPicture {
    QByteArray svg;
    QImage image;
};

// Bitmaps larger than this many pixels are scaled down to it: a diagram spread over the whole
// canvas must not ask for gigabytes.
inline constexpr qint64 kMaxPicturePixels = 8000000;
inline constexpr int kMaxPictureSide = 16384;

SelectionPicture MakeSelectionPicture(VorlanDoc& doc, const DrawResources& resources);

}  // namespace vorlan
