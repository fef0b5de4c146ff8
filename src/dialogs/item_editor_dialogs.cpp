#include "dialogs/item_editor_dialogs.h"

#include "dialogs/dimension_tables_dialog.h"
#include "dialogs/fact_tables_dialog.h"
#include "dialogs/labels_dialog.h"
#include "dialogs/relationships_dialog.h"

namespace vorlan {

// The dialogs edit the model directly; their results carry nothing. They are parented to the
// view's window only so that they open over it.

void DialogItemEditor::EditFacts(VorlanView& view, FactTable* first) {
    FactTablesDialog dialog(view.GetDocument(), view, first, view.window());
    dialog.exec();
}

void DialogItemEditor::EditDimensions(VorlanView& view, DimensionTable* first) {
    DimensionTablesDialog dialog(view.GetDocument(), view, first, view.window());
    dialog.exec();
}

void DialogItemEditor::EditRelationships(VorlanView& view, Relationship* first) {
    RelationshipsDialog dialog(view.GetDocument(), view, first, view.window());
    dialog.exec();
}

void DialogItemEditor::EditLabels(VorlanView& view, TextLabel* first) {
    LabelsDialog dialog(view.GetDocument(), view, first, view.window());
    dialog.exec();
}

}  // namespace vorlan
