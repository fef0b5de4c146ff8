// A PNG written row by row, so that a picture never has to be held whole.
#pragma once

#include <QByteArray>
#include <QRect>
#include <cstddef>
#include <cstdint>

class QImage;

namespace vorlan {

enum class PngColour { Grey, Rgb };

// Rows go in top to bottom; the compressed stream is appended to `out` as it grows. The
// encoding is libpng's: zlib level 2, the Up filter on every row, image data in chunks of
// 256 KB.
class PngEncoder {
  public:
    PngEncoder(QByteArray& out, int width, int height, PngColour colour);
    ~PngEncoder();
    PngEncoder(const PngEncoder&) = delete;
    PngEncoder& operator=(const PngEncoder&) = delete;

    // One row of width samples (grey) or width RGB triples.
    bool AddRow(const uint8_t* row);
    // Writes the end of the stream; true when every row arrived and nothing failed.
    bool Finish();

    // What the encoder holds besides the output, for a picture of that width.
    static size_t WorkingBytes(int width, PngColour colour);

  private:
    QByteArray& out_;
    int height_;
    int rows_ = 0;
    void* png_ = nullptr;   // png_structp
    void* info_ = nullptr;  // png_infop
    bool ok_ = false;
};

// The rows of `from` in an RGB32 picture as one sample a pixel, `stride` bytes apart: what
// diagrams mostly are (black, white and the greys of antialiased text). False when a pixel
// has colour, and the picture needs RGB instead.
bool PngGreyRows(const QImage& picture, const QRect& from, uint8_t* grey, size_t stride);
// The same rows as RGB triples.
void PngRgbRows(const QImage& picture, const QRect& from, uint8_t* rgb, size_t stride);

}  // namespace vorlan
