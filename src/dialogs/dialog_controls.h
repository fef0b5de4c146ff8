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

// What an entry shows and carries: an attribute, or a document item together with its handle,
// by which the dialogs learn whether the item is still there.
struct Entry {
    Entry(QString shown, const void* carried) : text(std::move(shown)), item(carried) {}
    Entry(QString shown, const DiagramItem* carried)
        : text(std::move(shown)), item(carried), handle(carried->Handle()) {}
    QString text;
    const void* item;
    ItemHandle handle = 0;
};

// Empties the list and adds the entries in sorted order (equal texts keep their order).
void Fill(QListWidget& list, std::vector<Entry> items);
// Adds one entry at its sorted place (after entries with an equal text); returns its row.
int Add(QListWidget& list, const QString& text, const void* item);
int Add(QListWidget& list, const QString& text, const DiagramItem* item);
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
// The handle of the document item the entry at the row carries, or 0.
ItemHandle HandleAt(const QListWidget& list, int row);
// The document item of the entry at the row while it is still in the document, or none.
DiagramItem* LiveItemAt(const QListWidget& list, int row, const VorlanDoc& document);
// The row of the first entry, from the top, whose item is still in the document and has the
// identity; -1 when there is none.
int FindById(const QListWidget& list, const VorlanDoc& document, int32_t id);
// Takes out the entries whose items have left the document.
void PruneGone(QListWidget& list, const VorlanDoc& document);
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

}  // namespace vorlan
