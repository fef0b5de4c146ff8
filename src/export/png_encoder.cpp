#include "export/png_encoder.h"

#include <cstring>

namespace vorlan {

namespace {

// Image data is cut into chunks of this size; readers cope with any, this keeps them few.
constexpr size_t kIdatSize = 256 * 1024;

// Levels 1 to 3 share zlib's fast matcher and cost the same on diagrams; 2 is a few percent
// smaller than 1. The Up filter turns the repeated rows of frames and white space into zeros
// and gave the smallest files of None, Sub and Up at the same speed.
constexpr int kLevel = 2;
constexpr uint8_t kFilterUp = 2;

void Put32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

}  // namespace

PngEncoder::PngEncoder(QByteArray& out, int width, int height, PngColour colour)
    : out_(out),
      height_(height),
      rowBytes_(static_cast<size_t>(width) * (colour == PngColour::Rgb ? 3 : 1)),
      previous_(rowBytes_, 0),
      filtered_(rowBytes_ + 1),
      idat_(kIdatSize) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    out_.append(reinterpret_cast<const char*>(signature), sizeof signature);
    uint8_t header[13];
    Put32(header, static_cast<uint32_t>(width));
    Put32(header + 4, static_cast<uint32_t>(height));
    header[8] = 8;                                 // bits per sample
    header[9] = colour == PngColour::Rgb ? 2 : 0;  // colour type
    header[10] = 0;                                // deflate
    header[11] = 0;                                // adaptive filtering
    header[12] = 0;                                // not interlaced
    WriteChunk("IHDR", header, sizeof header);
    ok_ = deflateInit(&zs_, kLevel) == Z_OK;
    zs_.next_out = idat_.data();
    zs_.avail_out = static_cast<uInt>(idat_.size());
}

PngEncoder::~PngEncoder() {
    deflateEnd(&zs_);
}

bool PngEncoder::AddRow(const uint8_t* row) {
    if (!ok_ || rows_ >= height_) {
        return ok_ = false;
    }
    // Up: each byte less the one above; the row above the first is zeros.
    filtered_[0] = kFilterUp;
    uint8_t* __restrict dst = filtered_.data() + 1;
    const uint8_t* __restrict above = previous_.data();
    const uint8_t* __restrict src = row;
    for (size_t i = 0; i < rowBytes_; ++i) {
        dst[i] = static_cast<uint8_t>(src[i] - above[i]);
    }
    std::memcpy(previous_.data(), row, rowBytes_);
    ++rows_;
    zs_.next_in = filtered_.data();
    zs_.avail_in = static_cast<uInt>(filtered_.size());
    return Deflate(Z_NO_FLUSH);
}

bool PngEncoder::Finish() {
    if (!ok_ || rows_ != height_) {
        return false;
    }
    zs_.next_in = nullptr;
    zs_.avail_in = 0;
    if (!Deflate(Z_FINISH)) {
        return false;
    }
    WriteChunk("IEND", nullptr, 0);
    return true;
}

bool PngEncoder::Deflate(int flush) {
    for (;;) {
        const int rc = deflate(&zs_, flush);
        if (rc == Z_STREAM_ERROR) {
            return ok_ = false;
        }
        const bool full = zs_.avail_out == 0;
        const bool done = rc == Z_STREAM_END;
        if (full || done) {
            const size_t used = idat_.size() - zs_.avail_out;
            if (used > 0) {
                WriteChunk("IDAT", idat_.data(), used);
            }
            zs_.next_out = idat_.data();
            zs_.avail_out = static_cast<uInt>(idat_.size());
        }
        if (done || (flush == Z_NO_FLUSH && zs_.avail_in == 0 && !full)) {
            return true;
        }
    }
}

void PngEncoder::WriteChunk(const char* type, const uint8_t* data, size_t size) {
    uint8_t head[8];
    Put32(head, static_cast<uint32_t>(size));
    std::memcpy(head + 4, type, 4);
    out_.append(reinterpret_cast<const char*>(head), sizeof head);
    if (size > 0) {
        out_.append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    }
    uLong crc = crc32(0L, head + 4, 4);
    if (size > 0) {
        crc = crc32(crc, data, static_cast<uInt>(size));
    }
    uint8_t tail[4];
    Put32(tail, static_cast<uint32_t>(crc));
    out_.append(reinterpret_cast<const char*>(tail), sizeof tail);
}

}  // namespace vorlan
