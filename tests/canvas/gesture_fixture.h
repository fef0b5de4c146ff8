#pragma once

// The small diagrams and the fakes the gesture tests work on. Plain Qt widgets only: this
// part is linked into every test of the folder.

#include <memory>
#include <string>
#include <vector>

#include "canvas/app_state.h"
#include "canvas/vorlan_view.h"
#include "model/relationship.h"
#include "model/table.h"
#include "model/text_label.h"
#include "model/vorlan_doc.h"
#include "platform/app_resources.h"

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

// A shown view of its own document, with the fakes connected.
struct ViewFixture {
    ViewFixture();
    ~ViewFixture();

    DimensionTable* AddDimension(const std::string& name, int32_t x, int32_t y);
    FactTable* AddFact(const std::string& name, int32_t x, int32_t y);
    TextLabel* AddLabel(int32_t x, int32_t y, int32_t width, int32_t height);
    Relationship* Join(Table& from, Table& to, RelationshipKind kind = RelationshipKind::OneToMany);
    std::vector<DiagramItem*> Selected() const;
    // Paints once, so that tables carry their drawn heights before points are taken from them.
    void Settle();

    std::unique_ptr<AppResources> resources;
    AppState app;
    VorlanDoc doc;
    FakePrompt prompt;
    FakeEditor editor;
    std::unique_ptr<VorlanView> view;
};

// Heights a table has before its first painting; painting replaces them with drawn ones.
inline constexpr int32_t FixtureTableHeight = 60;
inline constexpr int32_t FixtureHeaderHeight = 20;

// The middle of a table's body, which every table under test is hit at.
inline Point Centre(const Table& t) {
    return Point{t.x + TableWidth / 2, t.y + t.height / 2};
}

}  // namespace vorlan::testing
