#pragma once

class QWidget;

namespace vorlan {

// The fixed questions asked before every deletion the user starts. True only for Yes.
bool ConfirmDeleteTable(QWidget* parent = nullptr);
bool ConfirmDeleteRelationship(QWidget* parent = nullptr);
bool ConfirmDeleteLabel(QWidget* parent = nullptr);
bool ConfirmDeleteAttribute(QWidget* parent = nullptr);
bool ConfirmDeleteItems(QWidget* parent = nullptr);
// Asked before a dimension table with a primary key becomes a fact table, which has none.
bool ConfirmDropPrimaryKey(QWidget* parent = nullptr);

}  // namespace vorlan
