#pragma once

// The small diagrams and the fakes the gesture tests work on. Plain Qt widgets only: this
// part is linked into every test of the folder.

#include <string>

#include "canvas_test_support.h"

namespace vorlan::testing {

// Answers the new-relationship question with a set answer and records who was asked about.
class FakePrompt : public RelationshipPrompt {
  public:
    PromptAnswer answer = PromptAnswer::Cancel;
    int calls = 0;
    std::string lastSource;
    std::string lastTarget;

    PromptAnswer AskNewRelationship(const DimensionTable& source,
                                    const DimensionTable& target) override;
};

// Records which editing dialog was asked for and with which item first.
class FakeEditor : public ItemEditor {
  public:
    enum class Kind { None, Facts, Dimensions, Relationships, Labels };
    Kind kind = Kind::None;
    const DiagramItem* first = nullptr;
    int calls = 0;

    void EditFacts(VorlanView& view, FactTable* item) override;
    void EditDimensions(VorlanView& view, DimensionTable* item) override;
    void EditRelationships(VorlanView& view, Relationship* item) override;
    void EditLabels(VorlanView& view, TextLabel* item) override;
};

// A shown view of its own document, with the fakes connected; its tables start with the
// fixture heights.
struct ViewFixture : viewtest::ViewHarnessBase {
    ViewFixture();
    ~ViewFixture() override;

    // Paints once, so that tables carry their drawn heights before points are taken from them.
    void Settle();

    FakePrompt prompt;
    FakeEditor editor;

  protected:
    void PrepareTable(Table& table) override;
};

// Heights a table has before its first painting; painting replaces them with drawn ones.
inline constexpr int32_t FixtureTableHeight = 60;
inline constexpr int32_t FixtureHeaderHeight = 20;

// The middle of a table's body, which every table under test is hit at.
inline Point Centre(const Table& t) {
    return Point{t.x + TableWidth / 2, t.y + t.height / 2};
}

}  // namespace vorlan::testing
