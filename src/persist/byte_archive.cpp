/*
 * Decodes little-endian 32-bit integers and text lines from one byte sequence and encodes such
 * integers; both reads advance a shared position, so calls must follow the data's order.
 */
#include "persist/byte_archive.h"

#include <cstring>

namespace vorlan {

int32_t ByteReader::ReadInt32() {
    // The unsigned subtraction relies on position_ never passing the end. Failure is sticky, and
    // jumping to the end makes later line reads return empty.
    if (failed_ || bytes_.size() - position_ < 4) {
        failed_ = true;
        position_ = bytes_.size();
        return 0;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data() + position_);
    position_ += 4;
    // Assembled byte by byte: the file is little-endian whatever the host is.
    const uint32_t u =
        uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    return static_cast<int32_t>(u);
}

std::string ByteReader::ReadRawLine() {
    const size_t start = position_;
    if (start >= bytes_.size()) {
        return std::string();
    }
    const void* found = std::memchr(bytes_.data() + start, '\n', bytes_.size() - start);
    if (found == nullptr) {
        position_ = bytes_.size();
        return std::string(bytes_.substr(start));
    }
    const size_t lf = size_t(static_cast<const char*>(found) - bytes_.data());
    position_ = lf + 1;
    size_t end = lf;
    // Drops a single CR, so "a\r\r\n" yields "a\r"; the bound keeps an empty line from looking at
    // the previous byte.
    if (end > start && bytes_[end - 1] == '\r') {
        --end;
    }
    return std::string(bytes_.substr(start, end - start));
}

void ByteWriter::WriteInt32(int32_t value) {
    // For example, -2 is stored as FE FF FF FF.
    const auto u = static_cast<uint32_t>(value);
    const char b[4] = {char(u & 0xFF), char((u >> 8) & 0xFF), char((u >> 16) & 0xFF),
                       char((u >> 24) & 0xFF)};
    out_.append(b, 4);
}

}  // namespace vorlan
