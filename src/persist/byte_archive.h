#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/interfaces.h"

namespace vorlan {

// A loading stream over bytes held in memory. The bytes must outlive the reader.
class ByteReader final : public Archive {
  public:
    explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}

    bool IsStoring() const override { return false; }
    void WriteInt32(int32_t) override {}
    void WriteBytes(std::string_view) override {}
    // Fewer than four bytes left: the stream is cut short; yields 0 from then on.
    int32_t ReadInt32() override;
    // Up to LF, a CR right before it dropped; at the end, whatever is left (perhaps nothing).
    std::string ReadRawLine() override;
    bool Failed() const override { return failed_; }
    int64_t Remaining() const override { return int64_t(bytes_.size() - position_); }

    size_t Position() const { return position_; }

  private:
    std::string_view bytes_;
    size_t position_ = 0;
    bool failed_ = false;
};

// A storing stream that appends to a byte string.
class ByteWriter final : public Archive {
  public:
    explicit ByteWriter(std::string& out) : out_(out) {}

    bool IsStoring() const override { return true; }
    void WriteInt32(int32_t value) override;
    void WriteBytes(std::string_view bytes) override { out_.append(bytes); }
    int32_t ReadInt32() override { return 0; }
    std::string ReadRawLine() override { return std::string(); }
    bool Failed() const override { return false; }
    int64_t Remaining() const override { return 0; }

  private:
    std::string& out_;
};

}  // namespace vorlan
