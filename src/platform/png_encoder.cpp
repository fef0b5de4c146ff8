#include "platform/png_encoder.h"

#include <png.h>
#include <zlib.h>
#include <QImage>

#include <new>

namespace vorlan {

namespace {

// Image data is cut into chunks of this size; readers cope with any, this keeps them few.
constexpr size_t kIdatSize = 256 * 1024;

// Levels 1 to 3 share zlib's fast matcher and cost the same on diagrams; 2 is a few percent
// smaller than 1. The Up filter turns the repeated rows of frames and white space into zeros
// and gave the smallest files of None, Sub and Up at the same speed. zlib's default strategy
// suits those zeros better than the one libpng picks for filtered rows.
constexpr int kLevel = 2;

png_structp Png(void* p) {
    return static_cast<png_structp>(p);
}

png_infop Info(void* p) {
    return static_cast<png_infop>(p);
}

// libpng reports by a long jump back to the caller's setjmp; nothing is printed.
void Quiet(png_structp, png_const_charp) {}

void Append(png_structp png, png_bytep data, size_t size) {
    auto* out = static_cast<QByteArray*>(png_get_io_ptr(png));
    try {
        out->append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    } catch (const std::bad_alloc&) {
        png_error(png, "out of memory");
    }
}

}  // namespace

size_t PngEncoder::WorkingBytes(int width, PngColour colour) {
    // The row being filtered, the row above and the filtered row, plus zlib's state.
    const size_t row = static_cast<size_t>(width) * (colour == PngColour::Rgb ? 3 : 1) + 1;
    return 3 * row + kIdatSize + 512 * 1024;
}

PngEncoder::PngEncoder(QByteArray& out, int width, int height, PngColour colour)
    : out_(out), height_(height) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Quiet, Quiet);
    if (png == nullptr) {
        return;
    }
    png_ = png;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        return;
    }
    info_ = info;
    if (setjmp(png_jmpbuf(png))) {
        return;
    }
    // libpng's own limit of a million pixels a side is for reading untrusted files; the
    // picture's size was checked by the caller.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_set_write_fn(png, &out_, Append, nullptr);
    png_set_compression_level(png, kLevel);
    png_set_compression_strategy(png, Z_DEFAULT_STRATEGY);
    png_set_compression_buffer_size(png, kIdatSize);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 colour == PngColour::Rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    ok_ = true;
}

PngEncoder::~PngEncoder() {
    if (png_ != nullptr) {
        png_structp png = Png(png_);
        png_infop info = Info(info_);
        png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    }
}

bool PngEncoder::AddRow(const uint8_t* row) {
    if (!ok_ || rows_ >= height_) {
        return ok_ = false;
    }
    if (setjmp(png_jmpbuf(Png(png_)))) {
        return ok_ = false;
    }
    png_write_row(Png(png_), row);
    ++rows_;
    return true;
}

bool PngEncoder::Finish() {
    if (!ok_ || rows_ != height_) {
        return false;
    }
    if (setjmp(png_jmpbuf(Png(png_)))) {
        return ok_ = false;
    }
    png_write_end(Png(png_), Info(info_));
    return true;
}

bool PngGreyRows(const QImage& canvas, const QRect& from, uint8_t* grey, size_t stride) {
    for (int y = 0; y < from.height(); ++y) {
        const auto* src =
            reinterpret_cast<const QRgb*>(canvas.constScanLine(from.top() + y)) + from.left();
        uint8_t* dst = grey + static_cast<size_t>(y) * stride;
        uint32_t mixed = 0;
        for (int x = 0; x < from.width(); ++x) {
            const QRgb p = src[x];
            const uint32_t b = p & 0xff;
            mixed |= (((p >> 16) & 0xff) ^ b) | (((p >> 8) & 0xff) ^ b);
            dst[x] = static_cast<uint8_t>(b);
        }
        if (mixed != 0) {
            return false;
        }
    }
    return true;
}

void PngRgbRows(const QImage& canvas, const QRect& from, uint8_t* rgb, size_t stride) {
    for (int y = 0; y < from.height(); ++y) {
        const auto* src =
            reinterpret_cast<const QRgb*>(canvas.constScanLine(from.top() + y)) + from.left();
        uint8_t* dst = rgb + static_cast<size_t>(y) * stride;
        for (int x = 0; x < from.width(); ++x) {
            dst[3 * x] = static_cast<uint8_t>(qRed(src[x]));
            dst[3 * x + 1] = static_cast<uint8_t>(qGreen(src[x]));
            dst[3 * x + 2] = static_cast<uint8_t>(qBlue(src[x]));
        }
    }
}

}  // namespace vorlan
