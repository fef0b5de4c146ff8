#pragma once

// Small helpers shared by the model tests.

#include <memory>
#include <string>
#include <vector>

#include "model/relationship.h"
#include "model/table.h"
#include "model/text_label.h"
#include "model/vorlan_doc.h"

namespace vorlan::test {

// A view whose visible canvas and document are fixed by the test.
class FakeView : public ViewPlacement {
  public:
    FakeView(VorlanDoc* doc, Rect visible) : doc_(doc), visible_(visible) {}
    VorlanDoc* PlacementDocument() const override { return doc_; }
    Rect VisibleCanvasRect() const override { return visible_; }

  private:
    VorlanDoc* doc_;
    Rect visible_;
};

// Answers the new-relationship question with a fixed answer and counts the questions.
class FakePrompt : public RelationshipPrompt {
  public:
    explicit FakePrompt(PromptAnswer answer) : answer_(answer) {}
    PromptAnswer AskNewRelationship(const DimensionTable&, const DimensionTable&) override {
        ++asked;
        return answer_;
    }
    int asked = 0;

  private:
    PromptAnswer answer_;
};

// A table of the given kind at (x, y) with a drawn height, added to the document.
template <typename T>
T* AddTable(VorlanDoc& doc, int32_t x, int32_t y, int32_t height = 100, int32_t headerHeight = 20) {
    auto table = std::make_unique<T>();
    table->x = x;
    table->y = y;
    table->height = height;
    table->headerHeight = headerHeight;
    return doc.Add(std::move(table));
}

inline TextLabel* AddLabel(VorlanDoc& doc, int32_t x = 0, int32_t y = 0) {
    auto label = std::make_unique<TextLabel>();
    label->x = x;
    label->y = y;
    return doc.Add(std::move(label));
}

// The document's list as item pointers, front first.
inline std::vector<DiagramItem*> Order(const VorlanDoc& doc) {
    return doc.GetItems();
}

}  // namespace vorlan::test
