#include "dialogs/dialog_controls.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>
#include <limits>
#include <unordered_set>

#include "model/diagram_item.h"
#include "model/table.h"

namespace vorlan {

namespace {

QString ControlName(int id) {
    return QStringLiteral("idc%1").arg(id);
}

bool Before(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

QListWidgetItem* MakeEntry(const QString& text, const void* item) {
    auto* entry = new QListWidgetItem(text);
    entry->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(item)));
    return entry;
}

// A list box whose first arrow key, with nothing chosen yet, chooses the entry under the
// caret: item views otherwise start from that entry and step past it, so the top entry could
// not be chosen from the keyboard.
class ListBox : public QListWidget {
  public:
    using QListWidget::QListWidget;

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        const bool step = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Home;
        if (step && event->modifiers() == Qt::NoModifier && selectedItems().isEmpty() &&
            currentItem() != nullptr) {
            setCurrentRow(currentRow(), QItemSelectionModel::ClearAndSelect);
            event->accept();
            return;
        }
        QListWidget::keyPressEvent(event);
    }
};

}  // namespace

QPushButton* MakeButton(QWidget* parent, int id, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(ControlName(id));
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QListWidget* MakeListBox(QWidget* parent, int id) {
    auto* list = new ListBox(parent);
    list->setObjectName(ControlName(id));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setUniformItemSizes(true);
    // Long names are cut at the edge, as on the canvas, rather than shortened with an ellipsis.
    list->setTextElideMode(Qt::ElideNone);
    return list;
}

QLineEdit* MakeNameBox(QWidget* parent, int id) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(ControlName(id));
    // Names have no length limit of their own.
    box->setMaxLength(std::numeric_limits<int>::max());
    return box;
}

QLabel* MakeStaticText(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

namespace entries {

void Fill(QListWidget& list, std::vector<Entry> items) {
    const QSignalBlocker quiet(&list);
    list.clear();
    // Sorted once and added in order: inserting one by one is quadratic for long lists.
    std::stable_sort(items.begin(), items.end(),
                     [](const Entry& a, const Entry& b) { return Before(a.first, b.first); });
    for (const Entry& e : items) {
        list.addItem(MakeEntry(e.first, e.second));
    }
}

int Add(QListWidget& list, const QString& text, const void* item) {
    const QSignalBlocker quiet(&list);
    int low = 0;
    int high = list.count();
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (Before(text, list.item(mid)->text())) {
            high = mid;
        } else {
            low = mid + 1;
        }
    }
    list.insertItem(low, MakeEntry(text, item));
    return low;
}

int Find(const QListWidget& list, const void* item) {
    for (int row = 0; row < list.count(); ++row) {
        if (ItemAt(list, row) == item) {
            return row;
        }
    }
    return -1;
}

void Remove(QListWidget& list, int row) {
    if (row < 0 || row >= list.count()) {
        return;
    }
    const QSignalBlocker quiet(&list);
    delete list.takeItem(row);
}

void Select(QListWidget& list, int row) {
    const QSignalBlocker quiet(&list);
    if (row < 0 || row >= list.count()) {
        list.clearSelection();
        list.setCurrentRow(-1);
        return;
    }
    list.setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    list.scrollToItem(list.item(row));
}

int Selected(const QListWidget& list) {
    const QList<QListWidgetItem*> chosen = list.selectedItems();
    return chosen.isEmpty() ? -1 : list.row(chosen.first());
}

const void* ItemAt(const QListWidget& list, int row) {
    const QListWidgetItem* entry = list.item(row);
    if (entry == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<const void*>(entry->data(Qt::UserRole).value<quintptr>());
}

void Reinsert(QListWidget& list, const void* item, const QString& text) {
    Remove(list, Find(list, item));
    Select(list, Add(list, text, item));
}

int FindById(const QListWidget& list, const std::vector<DiagramItem*>& items, int32_t id) {
    const std::unordered_set<const void*> alive(items.begin(), items.end());
    for (int row = 0; row < list.count(); ++row) {
        const void* carried = ItemAt(list, row);
        if (alive.count(carried) != 0 && static_cast<const DiagramItem*>(carried)->id == id) {
            return row;
        }
    }
    return -1;
}

int Count(const QListWidget& list) {
    return list.count();
}

}  // namespace entries

bool HasAttribute(const Table& table, const Attribute* attribute) {
    return attribute != nullptr && std::any_of(table.attributes.begin(), table.attributes.end(),
                                               [&](const auto& a) { return a.get() == attribute; });
}

void RemoveExactAttribute(Table& table, const Attribute* attribute) {
    if (!HasAttribute(table, attribute)) {
        return;
    }
    if (table.FindAttribute(attribute->name) == attribute) {
        table.RemoveAttribute(attribute);
        return;
    }
    auto it = std::find_if(table.attributes.begin(), table.attributes.end(),
                           [&](const auto& a) { return a.get() == attribute; });
    if (it == table.attributes.end()) {
        return;
    }
    // The callers have cleared any primary key that pointed here, so nothing refers to it.
    table.attributes.erase(it);
    table.MarkModified();
}

}  // namespace vorlan
