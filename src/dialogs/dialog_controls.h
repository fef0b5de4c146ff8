#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/vorlan_doc.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

namespace vorlan {

class Attribute;
class DiagramItem;
class Table;

// Controls as the templates describe them. Enter is handled by the dialog, so no button
// claims it as a default.
QPushButton* MakeButton(QWidget* parent, int id, const QString& text);
QListWidget* MakeListBox(QWidget* parent, int id);
QLineEdit* MakeNameBox(QWidget* parent, int id);
QLabel* MakeStaticText(QWidget* parent, const QString& text);

// The list boxes keep their entries in case-insensitive alphabetical order of the text,
// whatever the order of insertion; each entry carries the item it shows. Nothing here emits
// the list's selection signals: only the user's own choices reach the dialogs' handlers.
namespace entries {

using Entry = std::pair<QString, const void*>;

// Empties the list and adds the entries in sorted order (equal texts keep their order).
void Fill(QListWidget& list, std::vector<Entry> items);
// Adds one entry at its sorted place (after entries with an equal text); returns its row.
int Add(QListWidget& list, const QString& text, const void* item);
// The row of the first entry, from the top, that carries the item; -1 when there is none.
int Find(const QListWidget& list, const void* item);
void Remove(QListWidget& list, int row);
// Selects the row, or nothing for -1 or a row out of range.
void Select(QListWidget& list, int row);
// Undoes the user's choice from the list's selection handler: selects the row again, and
// keeps it selected through the rest of the key press or mouse drag that made the choice, so
// that the handler hears of that choice once (a list box of MakeListBox; any other is only
// selected).
void TakeBack(QListWidget& list, int row);
// The selected row, or -1.
int Selected(const QListWidget& list);
// The item carried by the entry at the row, or none.
const void* ItemAt(const QListWidget& list, int row);
// Removes the entry carrying the item, adds it again with the text and selects it.
void Reinsert(QListWidget& list, const void* item, const QString& text);
// The row of the first entry, from the top, whose item is one of `items` (a document
// snapshot, so that no stale entry is read) and has the identity; -1 when there is none.
int FindById(const QListWidget& list, const std::vector<DiagramItem*>& items, int32_t id);
// Takes out entries whose items the predicate no longer accepts.
template <typename Alive>
void Prune(QListWidget& list, Alive alive);
int Count(const QListWidget& list);

}  // namespace entries

// Takes exactly this attribute out of the table. The table's own removal goes by name and
// would take an earlier attribute of the same name instead, leaving the list entry of the
// removed one behind.
void RemoveExactAttribute(Table& table, const Attribute* attribute);
// Whether the attribute is still one of the table's own.
bool HasAttribute(const Table& table, const Attribute* attribute);

// Changes an item of a document through the document's editing interface, so that the change
// joins the dialog's step of the history; an item in no document is changed directly.
template <typename F>
void EditOf(DiagramItem& item, F&& change) {
    if (item.owner != nullptr) {
        item.owner->EditItem(item.Handle(), "Edit", [&](DiagramItem&) { change(); });
    } else {
        change();
    }
}

template <typename Alive>
void entries::Prune(QListWidget& list, Alive alive) {
    for (int row = Count(list) - 1; row >= 0; --row) {
        if (!alive(ItemAt(list, row))) {
            Remove(list, row);
        }
    }
}

}  // namespace vorlan
