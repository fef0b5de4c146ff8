#pragma once

#include <QByteArray>
#include <QImage>
#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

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
// Each half alone. Once `stop` is set (by another thread) they end soon with a null value.
// With `threads` above 1 the drawing is split over that many threads, the calling one among
// them, which only read the document meanwhile: the bitmap in bands, the SVG in runs of items;
// either is the same, pixel for pixel and byte for byte, on any number of threads.
QByteArray MakeSelectionSvg(VorlanDoc& doc, const DrawResources& resources,
                            const std::atomic<bool>* stop = nullptr, int threads = 1);
QImage MakeSelectionImage(VorlanDoc& doc, const DrawResources& resources,
                          const std::atomic<bool>* stop = nullptr, int threads = 1);

// The threads worth drawing a picture of `selected` items on: one more for every so many items,
// since each thread costs a few milliseconds to set up its fonts, up to what the machine has
// and a bound, so that the two forms drawn at once do not crowd out the rest of the machine.
inline constexpr size_t kItemsPerPictureThread = 2000;
inline constexpr unsigned kMaxPictureThreads = 8;
int PictureThreads(size_t selected);

// The bitmap as a PNG file, or null if it cannot be written. A picture of greys only (as a
// diagram's mostly is) is written as a grey one: a third of the pixels to filter and pack, and
// the same pixels read back.
QByteArray EncodeSelectionPng(const QImage& image);

// The selection as it stood at a Copy, kept so that its picture can be drawn away from the
// document: on another thread, while the user goes on editing. The whole document is kept in
// its file form, so that the selected tables still show the rows that relationships outside
// the selection give them.
class SelectionSnapshot {
  public:
    explicit SelectionSnapshot(VorlanDoc& doc);
    // Loads the copy into an empty document, with the copied selection selected; without a
    // readable copy nothing is selected (an empty picture). Safe on several threads at once.
    void Restore(VorlanDoc& doc) const;

  private:
    std::string bytes_;
    // A view setting of the document, which the file does not keep: rows show their types.
    bool showColumnTypes_ = false;
    // Which items were selected, in the order the reloaded document lists them.
    std::vector<bool> selected_;
    // The incoming lists of more than one relationship, as positions in that order: they give
    // the order of a table's inherited rows, which a file does not keep.
    struct IncomingOrder {
        uint32_t table = 0;
        std::vector<uint32_t> relationships;
    };
    std::vector<IncomingOrder> incoming_;
};

}  // namespace vorlan
