/*
 * Stands in for the dialogs with fakes that note each request, and gives gesture tests a shown 800
 * by 600 view whose tables need a Settle() before points are taken from them.
 */
#include "gesture_fixture.h"

namespace vorlan::testing {

PromptAnswer FakePrompt::AskNewRelationship(const DimensionTable& source,
                                            const DimensionTable& target) {
    ++calls;
    // Copied names stay readable even if the test deletes the tables afterwards.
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

ViewFixture::ViewFixture() {
    view->SetRelationshipPrompt(&prompt);
    view->SetItemEditor(&editor);
    view->resize(800, 600);
    view->show();
}

ViewFixture::~ViewFixture() {
    // The fakes die before the base's members, and the view was given their addresses.
    view.reset();
}

void ViewFixture::PrepareTable(Table& table) {
    table.height = FixtureTableHeight;
    table.headerHeight = FixtureHeaderHeight;
}

void ViewFixture::Settle() {
    // Tests build their diagrams by writing items directly, past the editing interface.
    doc.Relayout();
    // Paints synchronously; the returned picture is dropped, since only the painting's effect on
    // the items matters.
    view->grab();
}

}  // namespace vorlan::testing
