// A PNG written row by row, so that a picture never has to be held whole.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <vector>

#include <zlib.h>

namespace vorlan {

enum class PngColour { Grey, Rgb };

// Rows go in top to bottom; the compressed stream is appended to `out` as it grows.
class PngEncoder {
  public:
    PngEncoder(QByteArray& out, int width, int height, PngColour colour);
    ~PngEncoder();
    PngEncoder(const PngEncoder&) = delete;
    PngEncoder& operator=(const PngEncoder&) = delete;

    // One row of width samples (grey) or width RGB triples.
    bool AddRow(const uint8_t* row);
    // Writes the end of the stream; true when every row arrived and zlib raised no error.
    bool Finish();

  private:
    bool Deflate(int flush);
    void WriteChunk(const char* type, const uint8_t* data, size_t size);

    QByteArray& out_;
    int height_;
    int rows_ = 0;
    size_t rowBytes_;
    z_stream zs_{};
    bool ok_ = false;
    std::vector<uint8_t> previous_;
    std::vector<uint8_t> filtered_;
    std::vector<uint8_t> idat_;
};

}  // namespace vorlan
