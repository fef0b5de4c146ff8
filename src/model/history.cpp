/*
 * Keeps undo steps in one queue split by a cursor: steps before it are done, those from it on can
 * be redone. Push drops the redoable part, then either merges the new step into the last one or
 * appends it and trims from the front. The byte total and the clean position are adjusted along
 * with the queue.
 */
#include "model/history.h"

namespace vorlan {

size_t Step::Bytes() const {
    size_t bytes =
        sizeof(Step) + name.capacity() +
        (mergeItems.capacity() + selectionBefore.capacity() + selectionAfter.capacity()) *
            sizeof(ItemHandle);
    for (const auto& change : changes) {
        bytes += change->Bytes();
    }
    return bytes;
}

namespace {
const std::string kNoName;
}

const std::string& History::UndoName() const {
    return CanUndo() ? steps_[cursor_ - 1].name : kNoName;
}

const std::string& History::RedoName() const {
    return CanRedo() ? steps_[cursor_].name : kNoName;
}

void History::Clear() {
    steps_.clear();
    cursor_ = 0;
    bytes_ = 0;
    clean_ = size_t{0};
}

void History::Push(Step step) {
    // What could be redone is gone once something new is done.
    while (steps_.size() > cursor_) {
        bytes_ -= steps_.back().Bytes();
        steps_.pop_back();
    }
    // With 5 steps saved at 5 and the cursor undone to 3, a later return to 5 would wrongly count
    // as clean.
    if (clean_ && *clean_ > cursor_) {
        clean_.reset();
    }
    Step* top = Top();
    // A saved state stays reachable: nothing merges into the step that led to it.
    if (top != nullptr && step.merge != MergeKind::None && top->merge == step.merge &&
        top->mergeItems == step.mergeItems && !AtClean()) {
        // Subtracted before merging, because the merge changes what Bytes() returns.
        bytes_ -= top->Bytes();
        for (auto& change : step.changes) {
            if (top->changes.empty() || !top->changes.back()->MergeWith(*change)) {
                top->changes.push_back(std::move(change));
            }
        }
        top->selectionAfter = std::move(step.selectionAfter);
        bytes_ += top->Bytes();
        return;
    }
    bytes_ += step.Bytes();
    steps_.push_back(std::move(step));
    ++cursor_;
    Trim();
}

void History::Trim() {
    // The newest step stays even when it alone exceeds kMaxBytes.
    while (steps_.size() > 1 && (steps_.size() > kMaxSteps || bytes_ > kMaxBytes)) {
        bytes_ -= steps_.front().Bytes();
        steps_.pop_front();
        --cursor_;
        if (clean_) {
            // At 0 the clean state precedes the dropped step, so undo can no longer reach it.
            if (*clean_ == 0) {
                clean_.reset();
            } else {
                --*clean_;
            }
        }
    }
}

}  // namespace vorlan
