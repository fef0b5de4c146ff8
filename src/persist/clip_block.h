#pragma once

// The private clipboard block and the transfer of items through it, without the system
// clipboard: the Qt glue hands bytes in and takes bytes out.
//
// Block layout: a 32-bit total size (these 4 bytes included), then one record per item in the
// order of the document's list. Integers are 32-bit little-endian, strings a 32-bit length and
// that many bytes, no padding anywhere.
//
// Reading rule for blocks from elsewhere (another program, a damaged clipboard): the block ends
// at the smaller of its declared total and the size the clipboard reports; nothing beyond that
// is ever read. A read that would cross the end fails, and so does a string whose length is
// negative or longer than what is left. An item whose record cannot be read whole is dropped
// and the paste stops there; the whole items read before it are pasted.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/geometry.h"
#include "model/interfaces.h"

namespace vorlan {

class DiagramItem;
class VorlanDoc;

using ClipBytes = std::vector<uint8_t>;

inline constexpr int32_t kClipHeaderSize = 4;
// Pasted items land this far inside the top-left corner of the visible area.
inline constexpr int32_t kPasteMargin = 10;
inline constexpr int32_t kPasteOriginStart = 9999999;

// Fills a block of fixed size. Writing past its end fails instead of growing it, so a size
// computed wrongly shows up as a failure rather than as a short or overrun block.
class ClipBlockWriter : public ClipBlock {
  public:
    // Every byte is preset to 0xFF, so that bytes no record wrote are easy to spot.
    explicit ClipBlockWriter(size_t size);

    void WriteInt(int32_t value) override;
    void WriteString(std::string_view text) override;
    // A writer is not read from: reads fail.
    int32_t ReadInt() override;
    std::string ReadString() override;
    bool Failed() const override { return failed_; }

    size_t Position() const { return position_; }
    const ClipBytes& Bytes() const { return data_; }
    ClipBytes TakeBytes() { return std::move(data_); }

  private:
    bool Put(const void* bytes, size_t count);

    ClipBytes data_;
    size_t position_ = 0;
    bool failed_ = false;
};

// Reads a block strictly within [data, data + size).
class ClipBlockReader : public ClipBlock {
  public:
    explicit ClipBlockReader(std::span<const uint8_t> data);

    int32_t ReadInt() override;
    // The string is cut at its first zero byte, yet the position moves past all its bytes.
    std::string ReadString() override;
    // A reader is not written to: writes fail.
    void WriteInt(int32_t value) override;
    void WriteString(std::string_view text) override;
    bool Failed() const override { return failed_; }

    size_t Position() const { return position_; }
    size_t End() const { return end_; }
    bool AtEnd() const { return position_ >= end_; }
    // Moves the end closer (never further): the declared total may be smaller than the data.
    void LimitTo(size_t end);

  private:
    std::span<const uint8_t> data_;
    size_t end_;
    size_t position_ = 0;
    bool failed_ = false;
};

// Selects the From and To tables of every selected relationship, so that a copied relationship
// always travels with both of its tables.
void SelectRelationshipTables(VorlanDoc& doc);

// 4 + the sum of ClipboardSize() over the selected items. 64-bit: the caller refuses a block
// that 32 bits cannot describe.
int64_t SelectionSize(const VorlanDoc& doc);

// Steps of Copy without the clipboard: extends the selection, then writes the block of the
// selected items. False (and `out` left empty) when the selection cannot be written as a block.
bool CopySelectionBlock(VorlanDoc& doc, ClipBytes& out);

// One paste of a block into a document. Also the lookup through which pasted relationships
// find the pasted copies of their tables.
class BlockPaste : public PasteLookup {
  public:
    BlockPaste(VorlanDoc& doc, Point canvasOrigin);
    ~BlockPaste() override;

    // Runs every step; returns how many items were added to the document.
    size_t Paste(std::span<const uint8_t> block);

    // The steps, in the order Paste runs them.
    void ReadRecords(std::span<const uint8_t> block);
    void ResolvePastedLinks();
    void ComputePasteOrigin();
    size_t AddToDocument();

    // The first pasted item that carried `id` in the copied document, or none.
    DiagramItem* FindPasted(int32_t id) const override;

    size_t PastedCount() const { return pasted_.size(); }
    DiagramItem* PastedAt(size_t index) const { return pasted_[index].item.get(); }
    int32_t pasteLeft = 0;
    int32_t pasteTop = 0;

  private:
    struct Entry {
        std::unique_ptr<DiagramItem> item;
        int32_t copiedId;
    };

    VorlanDoc& doc_;
    Point canvasOrigin_;
    std::vector<Entry> pasted_;
    std::unordered_map<int32_t, DiagramItem*> byCopiedId_;
};

// Pastes a block into the document; returns how many items were added.
size_t PasteBlock(VorlanDoc& doc, std::span<const uint8_t> block, Point canvasOrigin);

// Plain text becomes one unselected label at the top-left corner of the visible area; the text
// ends at its first zero byte. Returns the label.
DiagramItem* PastePlainText(VorlanDoc& doc, std::string_view text, Point canvasOrigin);

}  // namespace vorlan
