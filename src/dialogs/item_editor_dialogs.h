#pragma once

#include "canvas/vorlan_view.h"

namespace vorlan {

// Runs the four modal editing dialogs for a view.
class DialogItemEditor : public ItemEditor {
  public:
    void EditFacts(VorlanView& view, FactTable* first) override;
    void EditDimensions(VorlanView& view, DimensionTable* first) override;
    void EditRelationships(VorlanView& view, Relationship* first) override;
    void EditLabels(VorlanView& view, TextLabel* first) override;
};

}  // namespace vorlan
