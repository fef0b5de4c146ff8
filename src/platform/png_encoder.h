// A PNG written row by row, so that a picture never has to be held whole.
#pragma once

#include <QByteArray>
#include <cstdint>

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

}  // namespace vorlan
