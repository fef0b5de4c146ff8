#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "model/history.h"
#include "model/item_state.h"
#include "model/vorlan_doc.h"

namespace vorlan {

// New places and sizes of items; folds a later move of the same items into itself.
class GeometryChange : public Change {
  public:
    struct Entry {
        ItemHandle handle;
        ItemGeometry before;
        ItemGeometry after;
    };
    explicit GeometryChange(std::vector<Entry> entries) : entries_(std::move(entries)) {}
    void Undo(VorlanDoc& doc) override;
    void Redo(VorlanDoc& doc) override;
    size_t Bytes() const override;
    bool MergeWith(const Change& later) override;
    bool Empty() const { return entries_.empty(); }

  private:
    std::vector<Entry> entries_;
};

// A new content of one item.
class ContentChange : public Change {
  public:
    ContentChange(ItemHandle handle, ItemContent before, ItemContent after)
        : handle_(handle), before_(std::move(before)), after_(std::move(after)) {}
    void Undo(VorlanDoc& doc) override;
    void Redo(VorlanDoc& doc) override;
    size_t Bytes() const override;
    bool MergeWith(const Change& later) override;

  private:
    ItemHandle handle_;
    ItemContent before_;
    ItemContent after_;
};

// Items that came into the document or left it. While they are out, the change keeps them.
class StructureChange : public Change {
  public:
    // `added`: the items are in the document now; else they were just taken out into `out`.
    StructureChange(std::vector<ItemHandle> handles, bool added, DetachedItems out = {})
        : handles_(std::move(handles)), added_(added), out_(std::move(out)) {}
    void Undo(VorlanDoc& doc) override;
    void Redo(VorlanDoc& doc) override;
    size_t Bytes() const override;

  private:
    void TakeOut(VorlanDoc& doc);
    void PutBack(VorlanDoc& doc);

    std::vector<ItemHandle> handles_;
    bool added_;
    DetachedItems out_;
};

// A table and its replacement of the other kind: the change keeps whichever is out.
class SwapChange : public Change {
  public:
    SwapChange(ItemHandle inDocument, std::unique_ptr<DiagramItem> out)
        : inDocument_(inDocument), out_(std::move(out)) {}
    void Undo(VorlanDoc& doc) override { Swap(doc); }
    void Redo(VorlanDoc& doc) override { Swap(doc); }
    size_t Bytes() const override;

  private:
    void Swap(VorlanDoc& doc);

    ItemHandle inDocument_;
    std::unique_ptr<DiagramItem> out_;
};

// An item moved to another place in the list.
class OrderChange : public Change {
  public:
    OrderChange(ItemHandle handle, size_t from, size_t to)
        : handle_(handle), from_(from), to_(to) {}
    void Undo(VorlanDoc& doc) override;
    void Redo(VorlanDoc& doc) override;
    size_t Bytes() const override { return sizeof(*this); }

  private:
    ItemHandle handle_;
    size_t from_;
    size_t to_;
};

}  // namespace vorlan
