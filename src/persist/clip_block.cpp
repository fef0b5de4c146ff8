#include "persist/clip_block.h"

#include <algorithm>
#include <cstring>

#include "model/attribute_details.h"
#include "model/item_factory.h"
#include "model/relationship.h"
#include "model/table.h"
#include "model/text_label.h"
#include "model/vorlan_doc.h"

namespace vorlan {

namespace {

void StoreLittleEndian(uint8_t* out, int32_t value) {
    const auto u = static_cast<uint32_t>(value);
    out[0] = static_cast<uint8_t>(u);
    out[1] = static_cast<uint8_t>(u >> 8);
    out[2] = static_cast<uint8_t>(u >> 16);
    out[3] = static_cast<uint8_t>(u >> 24);
}

int32_t LoadLittleEndian(const uint8_t* in) {
    const uint32_t u = uint32_t(in[0]) | (uint32_t(in[1]) << 8) | (uint32_t(in[2]) << 16) |
                       (uint32_t(in[3]) << 24);
    return static_cast<int32_t>(u);
}

}  // namespace

// --- writer ---

ClipBlockWriter::ClipBlockWriter(size_t size) : data_(size, 0xFF) {}

bool ClipBlockWriter::Put(const void* bytes, size_t count) {
    if (failed_ || count > data_.size() - position_) {
        failed_ = true;
        return false;
    }
    if (count != 0) {
        std::memcpy(data_.data() + position_, bytes, count);
    }
    position_ += count;
    return true;
}

void ClipBlockWriter::WriteInt(int32_t value) {
    uint8_t bytes[4];
    StoreLittleEndian(bytes, value);
    Put(bytes, sizeof bytes);
}

void ClipBlockWriter::WriteString(std::string_view text) {
    // A length that 32 bits cannot carry would make the block unreadable.
    if (text.size() > size_t(INT32_MAX)) {
        failed_ = true;
        return;
    }
    WriteInt(static_cast<int32_t>(text.size()));
    Put(text.data(), text.size());
}

int32_t ClipBlockWriter::ReadInt() {
    failed_ = true;
    return 0;
}

std::string ClipBlockWriter::ReadString() {
    failed_ = true;
    return {};
}

// --- reader ---

ClipBlockReader::ClipBlockReader(std::span<const uint8_t> data) : data_(data), end_(data.size()) {}

void ClipBlockReader::LimitTo(size_t end) {
    end_ = std::min(end_, end);
}

int32_t ClipBlockReader::ReadInt() {
    if (failed_ || position_ > end_ || end_ - position_ < 4) {
        failed_ = true;
        position_ = end_;
        return 0;
    }
    const int32_t value = LoadLittleEndian(data_.data() + position_);
    position_ += 4;
    return value;
}

std::string ClipBlockReader::ReadString() {
    const int32_t length = ReadInt();
    if (failed_) {
        return {};
    }
    // Checked before anything is allocated: a hostile length must not reserve gigabytes.
    if (length < 0 || size_t(length) > end_ - position_) {
        failed_ = true;
        position_ = end_;
        return {};
    }
    const auto* begin = reinterpret_cast<const char*>(data_.data() + position_);
    const size_t count = size_t(length);
    position_ += count;
    const void* zero = std::memchr(begin, 0, count);
    const size_t kept = zero != nullptr ? size_t(static_cast<const char*>(zero) - begin) : count;
    return std::string(begin, kept);
}

void ClipBlockReader::WriteInt(int32_t) {
    failed_ = true;
}

void ClipBlockReader::WriteString(std::string_view) {
    failed_ = true;
}

// --- details after the block ---
//
// The attributes' column details and the tables' descriptions follow the block's declared
// total, which is as far as a reader of the plain block ever reads:
//   int32 kDetailsMagic, int32 count,
//   per entry: int32 record ordinal, type code, copied identity, attribute index (-1 for the
//              table's own description), flags (1 = not null), string type's written form,
//              string description

namespace {

constexpr int32_t kDetailsMagic = 0x31544456;  // "VDT1"

ClipBytes DetailsTrailer(const std::vector<DetailEntry>& entries) {
    int64_t size = 8;
    for (const DetailEntry& e : entries) {
        size += 5 * 4 + 4 + int64_t(e.typeName.size()) + 4 + int64_t(e.description.size());
    }
    if (size > INT32_MAX) {
        return {};
    }
    ClipBlockWriter writer{size_t(size)};
    writer.WriteInt(kDetailsMagic);
    writer.WriteInt(int32_t(entries.size()));
    for (const DetailEntry& e : entries) {
        for (int32_t v : HeadOf(e)) {
            writer.WriteInt(v);
        }
        writer.WriteString(e.typeName);
        writer.WriteString(e.description);
    }
    return writer.Failed() ? ClipBytes{} : writer.TakeBytes();
}

// The entries after the block; none when there are none or they are damaged.
std::vector<DetailEntry> ReadDetailsTrailer(std::span<const uint8_t> bytes) {
    ClipBlockReader reader{bytes};
    if (reader.ReadInt() != kDetailsMagic) {
        return {};
    }
    const int32_t count = reader.ReadInt();
    // Each entry takes at least 28 bytes: never reserve more than the bytes can hold.
    if (reader.Failed() || count <= 0 || size_t(count) > bytes.size() / 28) {
        return {};
    }
    std::vector<DetailEntry> entries;
    entries.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        DetailEntry e;
        DetailHead head;
        for (int32_t& v : head) {
            v = reader.ReadInt();
        }
        const bool flagsOk = SetHead(e, head);
        e.typeName = reader.ReadString();
        e.description = reader.ReadString();
        if (reader.Failed() || !flagsOk) {
            return {};
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

}  // namespace

// --- copy ---

void SelectRelationshipTables(VorlanDoc& doc) {
    for (DiagramItem* item : doc.GetRelationships()) {
        if (!item->selected) {
            continue;
        }
        auto* rel = static_cast<Relationship*>(item);
        if (rel->fromTable != nullptr) {
            rel->fromTable->selected = true;
        }
        if (rel->toTable != nullptr) {
            rel->toTable->selected = true;
        }
    }
}

int64_t SelectionSize(const VorlanDoc& doc) {
    int64_t size = kClipHeaderSize;
    for (size_t i = 0; i < doc.ItemCount(); ++i) {
        const DiagramItem* item = doc.ItemAt(i);
        if (item->selected) {
            size += item->ClipboardSize();
        }
    }
    return size;
}

bool CopySelectionBlock(VorlanDoc& doc, ClipBytes& out) {
    out.clear();
    SelectRelationshipTables(doc);
    const int64_t size = SelectionSize(doc);
    if (size > INT32_MAX) {
        return false;
    }
    ClipBlockWriter writer{size_t(size)};
    writer.WriteInt(static_cast<int32_t>(size));
    std::vector<DetailEntry> details;
    int32_t ordinal = 0;
    for (size_t i = 0; i < doc.ItemCount(); ++i) {
        const DiagramItem* item = doc.ItemAt(i);
        if (item->selected) {
            item->WriteClipboard(writer);
            CollectDetails(*item, ordinal++, details);
        }
    }
    // The records must fill the block exactly; anything else would paste as garbage.
    if (writer.Failed() || writer.Position() != size_t(size)) {
        return false;
    }
    out = writer.TakeBytes();
    if (!details.empty()) {
        const ClipBytes trailer = DetailsTrailer(details);
        if (trailer.empty()) {
            out.clear();
            return false;
        }
        out.insert(out.end(), trailer.begin(), trailer.end());
    }
    return true;
}

// --- paste ---

BlockPaste::BlockPaste(VorlanDoc& doc, Point canvasOrigin)
    : doc_(doc), canvasOrigin_(canvasOrigin) {}

// Items not handed to the document go with the paste; their destructors follow no links.
BlockPaste::~BlockPaste() = default;

void BlockPaste::ReadRecords(std::span<const uint8_t> block) {
    ClipBlockReader reader{block};
    const int32_t total = reader.ReadInt();
    if (reader.Failed()) {
        return;
    }
    reader.LimitTo(total > 0 ? size_t(total) : 0);
    while (!reader.AtEnd()) {
        const int32_t code = reader.ReadInt();
        if (reader.Failed()) {
            break;
        }
        std::unique_ptr<DiagramItem> item = MakeItemOfType(code);
        if (!item) {
            continue;  // an unknown code: the next 4 bytes are taken as the next code
        }
        const int32_t freshId = doc_.UnusedIdentity(item->id);
        item->ReadClipboard(reader);
        if (reader.Failed()) {
            break;  // a record cut short: the item is dropped, and nothing after it is whole
        }
        const int32_t copiedId = item->id;
        // Each item keeps the identity its construction gave it, even when the block repeats a
        // copied identity: two items with one identity would confuse relationship lists.
        item->id = freshId;
        byCopiedId_.emplace(copiedId, item.get());  // the first one with an identity wins
        pasted_.push_back(Entry{std::move(item), copiedId});
    }
    if (total > 0 && size_t(total) < block.size()) {
        const std::vector<DetailEntry> details = ReadDetailsTrailer(block.subspan(size_t(total)));
        std::vector<DetailTarget> targets;
        targets.reserve(pasted_.size());
        for (const Entry& entry : pasted_) {
            targets.push_back(DetailTarget{entry.item.get(), entry.copiedId});
        }
        ApplyDetails(details, targets);
    }
}

DiagramItem* BlockPaste::FindPasted(int32_t id) const {
    auto it = byCopiedId_.find(id);
    return it == byCopiedId_.end() ? nullptr : it->second;
}

void BlockPaste::ResolvePastedLinks() {
    for (Entry& entry : pasted_) {
        entry.item->ResolvePastedLinks(*this);
    }
}

void BlockPaste::ComputePasteOrigin() {
    int32_t left = kPasteOriginStart;
    int32_t top = kPasteOriginStart;
    for (const Entry& entry : pasted_) {
        if (entry.item->TypeCode() == kRelationshipCode) {
            continue;
        }
        left = std::min(left, entry.item->x);
        top = std::min(top, entry.item->y);
    }
    pasteLeft = WrapAdd(left, -kPasteMargin);
    pasteTop = WrapAdd(top, -kPasteMargin);
}

size_t BlockPaste::AddToDocument() {
    const int32_t dx = WrapAdd(0, -(int64_t(canvasOrigin_.x) + pasteLeft));
    const int32_t dy = WrapAdd(0, -(int64_t(canvasOrigin_.y) + pasteTop));
    const size_t count = pasted_.size();
    for (Entry& entry : pasted_) {
        DiagramItem* item = entry.item.get();
        item->selected = true;
        doc_.AddItem(std::move(entry.item));
        item->MoveBy(dx, dy);
    }
    pasted_.clear();
    byCopiedId_.clear();
    return count;
}

size_t BlockPaste::Paste(std::span<const uint8_t> block) {
    ReadRecords(block);
    ResolvePastedLinks();
    ComputePasteOrigin();
    return AddToDocument();
}

size_t PasteBlock(VorlanDoc& doc, std::span<const uint8_t> block, Point canvasOrigin) {
    BlockPaste paste{doc, canvasOrigin};
    return paste.Paste(block);
}

DiagramItem* PastePlainText(VorlanDoc& doc, std::string_view text, Point canvasOrigin) {
    auto label = std::make_unique<TextLabel>();
    label->id = doc.UnusedIdentity(label->id);
    label->text = std::string(text.substr(0, text.find('\0')));
    label->x = WrapAdd(0, -int64_t(canvasOrigin.x));
    label->y = WrapAdd(0, -int64_t(canvasOrigin.y));
    return doc.Add(std::move(label));
}

}  // namespace vorlan
