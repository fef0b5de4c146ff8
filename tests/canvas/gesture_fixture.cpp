#include "gesture_fixture.h"

namespace vorlan::testing {

PromptAnswer FakePrompt::AskNewRelationship(const DimensionTable& source,
                                            const DimensionTable& target) {
    ++calls;
    lastSource = source.name;
    lastTarget = target.name;
    return answer;
}

void FakeEditor::EditFacts(VorlanView&, FactTable* item) {
    ++calls;
    kind = Kind::Facts;
    first = item;
}

void FakeEditor::EditDimensions(VorlanView&, DimensionTable* item) {
    ++calls;
    kind = Kind::Dimensions;
    first = item;
}

void FakeEditor::EditRelationships(VorlanView&, Relationship* item) {
    ++calls;
    kind = Kind::Relationships;
    first = item;
}

void FakeEditor::EditLabels(VorlanView&, TextLabel* item) {
    ++calls;
    kind = Kind::Labels;
    first = item;
}

ViewFixture::ViewFixture() : resources(CreateResources()) {
    app.resources = resources.get();
    view = std::make_unique<VorlanView>(doc, app);
    view->SetRelationshipPrompt(&prompt);
    view->SetItemEditor(&editor);
    view->resize(800, 600);
    view->show();
}

ViewFixture::~ViewFixture() {
    view.reset();
}

namespace {

template <typename T>
T* AddTable(VorlanDoc& doc, const std::string& name, int32_t x, int32_t y) {
    auto table = std::make_unique<T>();
    table->name = name;
    table->x = x;
    table->y = y;
    table->height = FixtureTableHeight;
    table->headerHeight = FixtureHeaderHeight;
    return doc.Add(std::move(table));
}

}  // namespace

DimensionTable* ViewFixture::AddDimension(const std::string& name, int32_t x, int32_t y) {
    return AddTable<DimensionTable>(doc, name, x, y);
}

FactTable* ViewFixture::AddFact(const std::string& name, int32_t x, int32_t y) {
    return AddTable<FactTable>(doc, name, x, y);
}

TextLabel* ViewFixture::AddLabel(int32_t x, int32_t y, int32_t width, int32_t height) {
    auto label = std::make_unique<TextLabel>();
    label->x = x;
    label->y = y;
    label->width = width;
    label->height = height;
    return doc.Add(std::move(label));
}

Relationship* ViewFixture::Join(Table& from, Table& to, RelationshipKind kind) {
    return CreateRelationship(doc, from, to, kind);
}

std::vector<DiagramItem*> ViewFixture::Selected() const {
    std::vector<DiagramItem*> result;
    for (DiagramItem* item : doc.GetItems()) {
        if (item->selected) {
            result.push_back(item);
        }
    }
    return result;
}

void ViewFixture::Settle() {
    view->grab();
}

}  // namespace vorlan::testing
