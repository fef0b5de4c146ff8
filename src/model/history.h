#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorlan {

class VorlanDoc;

// A document's stable name for one of its items: never reused, kept by an item that a step
// of the history holds, so that it resolves again once Undo brings the item back. 0 is none.
using ItemHandle = uint64_t;

// One reversible piece of a step. Redo applies it to the document as it was before the
// change, Undo to the document as it was after.
class Change {
  public:
    virtual ~Change() = default;
    virtual void Undo(VorlanDoc& doc) = 0;
    virtual void Redo(VorlanDoc& doc) = 0;
    virtual size_t Bytes() const = 0;
    // Folds a later change into this one where both change the same things (a drag's moves).
    virtual bool MergeWith(const Change&) { return false; }
};

// Kinds of steps that fold into the step before them when the same items are concerned.
enum class MergeKind : int32_t { None = 0, Nudge = 1 };

struct Step {
    std::string name;
    MergeKind merge = MergeKind::None;
    std::vector<ItemHandle> mergeItems;
    std::vector<std::unique_ptr<Change>> changes;
    std::vector<ItemHandle> selectionBefore;
    std::vector<ItemHandle> selectionAfter;
    size_t Bytes() const;
};

// The undo history of one document: the done steps, then the undone ones that Redo brings
// back. Bounded: the oldest steps go first once either limit is passed.
class History {
  public:
    static constexpr size_t kMaxSteps = 1000;
    static constexpr size_t kMaxBytes = size_t(512) << 20;

    bool CanUndo() const { return cursor_ > 0; }
    bool CanRedo() const { return cursor_ < steps_.size(); }
    const std::string& UndoName() const;
    const std::string& RedoName() const;
    size_t Count() const { return steps_.size(); }
    size_t Cursor() const { return cursor_; }
    size_t Bytes() const { return bytes_; }

    // Whether the document is as it was when it was last marked clean.
    bool AtClean() const { return clean_ && *clean_ == cursor_; }
    void MarkClean() { clean_ = cursor_; }
    void Clear();

    // Adds a finished step after the done ones, dropping what could be redone; folds it into
    // the last step where both are of a merging kind over the same items.
    void Push(Step step);
    Step* Top() { return cursor_ > 0 ? &steps_[cursor_ - 1] : nullptr; }
    // The step to undo or redo; the caller applies it and then calls the matching Moved*.
    Step& UndoStep() { return steps_[cursor_ - 1]; }
    Step& RedoStep() { return steps_[cursor_]; }
    void MovedBack() { --cursor_; }
    void MovedForward() { ++cursor_; }

  private:
    void Trim();

    std::deque<Step> steps_;
    size_t cursor_ = 0;
    size_t bytes_ = 0;
    // The cursor at the last save; none once that state can no longer be reached.
    std::optional<size_t> clean_ = size_t{0};
};

}  // namespace vorlan
