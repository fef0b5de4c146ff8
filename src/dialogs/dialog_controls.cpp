#include "dialogs/dialog_controls.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMouseEvent>
#include <QPersistentModelIndex>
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

// The order of the lists: alphabetical in the user's language, letter case aside, so that
// accented letters stand with their base letters rather than after "z".
QCollator ListCollator() {
    QLocale locale;
    // The C locale collates by code point, which is no alphabetical order; English has no
    // tailoring of its own, so it gives the neutral order.
    if (locale.language() == QLocale::C) {
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    }
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

constexpr int kHandleRole = Qt::UserRole + 1;

QListWidgetItem* MakeEntry(const QString& text, const void* item, ItemHandle handle = 0) {
    auto* entry = new QListWidgetItem(text);
    entry->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(item)));
    entry->setData(kHandleRole, QVariant::fromValue(quint64(handle)));
    return entry;
}

// A list box whose first arrow key, with nothing chosen yet, chooses the entry under the
// caret: item views otherwise start from that entry and step past it, so the top entry could
// not be chosen from the keyboard.
//
// It also lets a dialog take back the user's choice (see entries::TakeBack) and never lets
// the user unchoose the chosen entry.
class ListBox : public QListWidget {
  public:
    using QListWidget::QListWidget;

    void TakeBack(int row) {
        entries::Select(*this, row);
        if (handling_ == 0) {
            return;
        }
        // The view is still inside the key press or mouse event that made the choice and may
        // choose the user's entry again before it is done: that signal must reach no one, and
        // the row is selected again once the event is handled.
        kept_ = QPersistentModelIndex(model()->index(row, 0));
        keeping_ = true;
        if (!signalsBlocked()) {
            blockSignals(true);
            unblock_ = true;
        }
    }

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        // A new choice: a drag whose release went to a message box ended with it.
        keeping_ = false;
        const Handling handling(*this, true);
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

    void mousePressEvent(QMouseEvent* event) override {
        keeping_ = false;  // a new gesture, even if the last one's release never came
        const Handling handling(*this, false);
        QListWidget::mousePressEvent(event);
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        const Handling handling(*this, event->buttons() == Qt::NoButton);
        QListWidget::mouseMoveEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        const Handling handling(*this, event->buttons() == Qt::NoButton);
        QListWidget::mouseReleaseEvent(event);
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override {
        const Handling handling(*this, false);
        QListWidget::mouseDoubleClickEvent(event);
    }

    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override {
        // A drag whose choice was taken back chooses nothing more until the button is
        // released: one refusal per gesture, not one per entry crossed.
        if (keeping_ && event != nullptr &&
            (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonRelease)) {
            return QItemSelectionModel::NoUpdate;
        }
        const QItemSelectionModel::SelectionFlags command =
            QListWidget::selectionCommand(index, event);
        // Single selection lets Ctrl+click and Ctrl+Space unchoose the chosen entry, which
        // would leave the dialog with nothing chosen.
        if (command.testFlag(QItemSelectionModel::Deselect)) {
            return QItemSelectionModel::NoUpdate;
        }
        return command;
    }

  private:
    // Marks the handling of one user event; the outermost one settles a taken-back choice.
    class Handling {
      public:
        Handling(ListBox& list, bool endsGesture) : list_(list), endsGesture_(endsGesture) {
            ++list_.handling_;
        }
        ~Handling() {
            if (--list_.handling_ == 0) {
                list_.Settle(endsGesture_);
            }
        }
        Handling(const Handling&) = delete;
        Handling& operator=(const Handling&) = delete;

      private:
        ListBox& list_;
        bool endsGesture_;
    };

    void Settle(bool endsGesture) {
        if (unblock_) {
            unblock_ = false;
            blockSignals(false);
        }
        if (keeping_) {
            entries::Select(*this, kept_.isValid() ? kept_.row() : -1);
            keeping_ = !endsGesture;
        }
    }

    int handling_ = 0;
    bool keeping_ = false;
    bool unblock_ = false;
    QPersistentModelIndex kept_;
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
    // Sorted once and added in order: inserting one by one is quadratic for long lists. Each
    // text is collated once, into a key; the keys order exactly as the collator compares.
    const QCollator collator = ListCollator();
    std::vector<std::pair<QCollatorSortKey, size_t>> keys;
    keys.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        keys.emplace_back(collator.sortKey(items[i].text), i);
    }
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    for (const auto& key : keys) {
        const Entry& e = items[key.second];
        list.addItem(MakeEntry(e.text, e.item, e.handle));
    }
}

namespace {

int AddEntry(QListWidget& list, const QString& text, const void* item, ItemHandle handle) {
    const QSignalBlocker quiet(&list);
    const QCollator collator = ListCollator();
    int low = 0;
    int high = list.count();
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (collator.compare(text, list.item(mid)->text()) < 0) {
            high = mid;
        } else {
            low = mid + 1;
        }
    }
    list.insertItem(low, MakeEntry(text, item, handle));
    return low;
}

}  // namespace

int Add(QListWidget& list, const QString& text, const void* item) {
    return AddEntry(list, text, item, 0);
}

int Add(QListWidget& list, const QString& text, const DiagramItem* item) {
    return AddEntry(list, text, item, item != nullptr ? item->Handle() : 0);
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

void TakeBack(QListWidget& list, int row) {
    if (auto* box = dynamic_cast<ListBox*>(&list)) {
        box->TakeBack(row);
    } else {
        Select(list, row);
    }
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
    const int row = Find(list, item);
    const ItemHandle handle = HandleAt(list, row);
    Remove(list, row);
    Select(list, AddEntry(list, text, item, handle));
}

ItemHandle HandleAt(const QListWidget& list, int row) {
    const QListWidgetItem* entry = list.item(row);
    return entry == nullptr ? 0 : ItemHandle(entry->data(kHandleRole).value<quint64>());
}

DiagramItem* LiveItemAt(const QListWidget& list, int row, const VorlanDoc& document) {
    return document.Resolve(HandleAt(list, row));
}

int FindById(const QListWidget& list, const VorlanDoc& document, int32_t id) {
    for (int row = 0; row < list.count(); ++row) {
        const DiagramItem* item = LiveItemAt(list, row, document);
        if (item != nullptr && item->id == id) {
            return row;
        }
    }
    return -1;
}

void PruneGone(QListWidget& list, const VorlanDoc& document) {
    for (int row = Count(list) - 1; row >= 0; --row) {
        if (LiveItemAt(list, row, document) == nullptr) {
            Remove(list, row);
        }
    }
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
