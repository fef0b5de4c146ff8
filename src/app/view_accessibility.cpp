/*
 * Presents a diagram canvas to assistive technology as a widget whose children are the items of
 * its document, and sends events when the selection or the focus changes. Qt asks ViewFactory for
 * the view's AccessibleView, which makes an AccessibleItem for an item id on demand and keeps it
 * registered for reuse. ReportViewSelection compares the document's selected flags with what it
 * last reported for that view and passes the differences to Tell, which hands them to the sink or
 * to Qt. The factory has to be installed before a view's interface is first queried, because the
 * report casts that interface to AccessibleView.
 */
#include "app/view_accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWindow>
#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "canvas/vorlan_view.h"
#include "model/relationship.h"
#include "model/table.h"
#include "model/text_label.h"
#include "model/vorlan_doc.h"
#include "platform/text_codec.h"

namespace vorlan {

namespace {

QString Kind(const DiagramItem& item) {
    switch (item.TypeCode()) {
        case kFactCode:
            return QCoreApplication::translate("vorlan::Accessibility", "Fact table");
        case kDimensionCode:
            return QCoreApplication::translate("vorlan::Accessibility", "Dimension table");
        case kRelationshipCode:
            return QCoreApplication::translate("vorlan::Accessibility", "Relationship");
        case kLabelCode:
            return QCoreApplication::translate("vorlan::Accessibility", "Text label");
        default:
            return QCoreApplication::translate("vorlan::Accessibility", "Item");
    }
}

// An empty result means the item has no name of its own, and text() then falls back to Kind. A
// relationship from "Sales" to "Date" is named "Sales to Date"; one lacking either end gets the
// empty name.
QString Name(const DiagramItem& item) {
    if (item.IsTable()) {
        return FromLocal(static_cast<const Table&>(item).name);
    }
    if (item.TypeCode() == kLabelCode) {
        // A label may run over several lines; simplified() folds line breaks and runs of blanks
        // into single spaces, so it is read as one phrase.
        return FromLocal(static_cast<const TextLabel&>(item).text).simplified();
    }
    if (item.TypeCode() == kRelationshipCode) {
        const auto& rel = static_cast<const Relationship&>(item);
        if (rel.fromTable != nullptr && rel.toTable != nullptr) {
            return QCoreApplication::translate("vorlan::Accessibility", "%1 to %2")
                .arg(FromLocal(rel.fromTable->name), FromLocal(rel.toTable->name));
        }
    }
    return QString();
}

// First in document order, not in the order of selecting. The item's state, focusChild() and the
// focus event all use this choice, so they agree on which item has the focus.
DiagramItem* FirstSelected(const VorlanDoc& document) {
    for (size_t i = 0; i < document.ItemCount(); ++i) {
        if (document.ItemAt(i)->selected) {
            return document.ItemAt(i);
        }
    }
    return nullptr;
}

// One item of a canvas, found again by its identity each time it is asked, so that it never
// points at an item that was deleted.
class AccessibleItem : public QAccessibleInterface {
  public:
    AccessibleItem(VorlanView* view, int32_t id) : view_(view), id_(id) {}

    // Null both when the item was deleted and when the view itself is gone, since the QPointer
    // clears itself. A non-null result therefore also proves that view_ may be dereferenced, which
    // state() and rect() rely on.
    DiagramItem* Item() const { return view_ ? view_->GetDocument().FindItemById(id_) : nullptr; }
    int32_t Id() const { return id_; }

    bool isValid() const override { return Item() != nullptr; }
    // No QObject stands behind an item, so events about it have to be built from its interface.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return view_ ? QAccessible::queryAccessibleInterface(view_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text t) const override {
        const DiagramItem* item = Item();
        if (item == nullptr) {
            return QString();
        }
        if (t == QAccessible::Name) {
            const QString name = Name(*item);
            return name.isEmpty() ? Kind(*item) : name;
        }
        return t == QAccessible::Description ? Kind(*item) : QString();
    }

    QAccessible::State state() const override {
        QAccessible::State state;
        const DiagramItem* item = Item();
        if (item == nullptr) {
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.focusable = true;
        state.selected = item->selected;
        state.focused = item == FirstSelected(view_->GetDocument()) && view_->hasFocus();
        const Rect visible = view_->VisibleCanvasRect();
        // Starts as a point at the item's own position; a zero rectangle would draw the canvas
        // origin into the bounds.
        Rect bounds{item->x, item->y, item->x, item->y};
        item->AddToBounds(bounds);
        // Only an item wholly outside counts as offscreen: with the visible right edge at 800, an
        // item starting at 800 is still on screen and one starting at 801 is not.
        state.offscreen = bounds.right < visible.left || bounds.left > visible.right ||
                          bounds.bottom < visible.top || bounds.top > visible.bottom;
        return state;
    }

    // Where the item is on the screen: the canvas shows its units one to one from the corner
    // of the visible part.
    QRect rect() const override {
        const DiagramItem* item = Item();
        if (item == nullptr) {
            return QRect();
        }
        Rect bounds{item->x, item->y, item->x, item->y};
        item->AddToBounds(bounds);
        const Rect visible = view_->VisibleCanvasRect();
        const QPoint topLeft =
            view_->mapToGlobal(QPoint(bounds.left - visible.left, bounds.top - visible.top));
        // At least one unit each way: a flat line has no height, and an empty QRect contains no
        // point, so childAt() could never find it.
        return QRect(topLeft, QSize(std::max(1, bounds.right - bounds.left),
                                    std::max(1, bounds.bottom - bounds.top)));
    }

    QVector<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation) const override {
        return {};
    }

  private:
    QPointer<VorlanView> view_;
    int32_t id_;
};

class AccessibleView : public QAccessibleWidget {
  public:
    explicit AccessibleView(VorlanView* view)
        : QAccessibleWidget(view, QAccessible::Canvas,
                            QCoreApplication::translate("vorlan::Accessibility", "Diagram")) {}

    VorlanView* View() const { return static_cast<VorlanView*>(widget()); }

    int childCount() const override { return int(View()->GetDocument().ItemCount()); }

    QAccessibleInterface* child(int index) const override {
        const VorlanDoc& document = View()->GetDocument();
        if (index < 0 || size_t(index) >= document.ItemCount()) {
            return nullptr;
        }
        // The index follows document order and may shift, so the interface is tied to the item's
        // id instead.
        return ItemInterface(document.ItemAt(size_t(index))->id);
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        // An interface of another kind casts to null and ends as -1, just like an item that was
        // deleted.
        const auto* item = dynamic_cast<const AccessibleItem*>(child);
        const DiagramItem* found = item != nullptr ? item->Item() : nullptr;
        return found == nullptr ? -1 : int(View()->GetDocument().IndexOf(found));
    }

    QAccessibleInterface* focusChild() const override {
        const DiagramItem* item = FirstSelected(View()->GetDocument());
        return item != nullptr ? ItemInterface(item->id) : nullptr;
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface* item = child(i);
            if (item != nullptr && item->rect().contains(x, y)) {
                return item;  // the list's front first, as the canvas hits
            }
        }
        return nullptr;
    }

    // The interface of the item with the identity, made once and kept registered while the
    // view lives; those of deleted items are let go.
    QAccessibleInterface* ItemInterface(int32_t id) const {
        auto found = items_.find(id);
        if (found != items_.end()) {
            // Looked up through Qt's registry rather than a stored pointer, so an interface Qt has
            // already dropped comes back as null instead of dangling.
            QAccessibleInterface* known = QAccessible::accessibleInterface(found->second);
            if (known != nullptr && known->isValid()) {
                return known;
            }
            if (known != nullptr) {
                QAccessible::deleteAccessibleInterface(found->second);
            }
            items_.erase(found);
        }
        auto* item = new AccessibleItem(View(), id);
        // Registering hands the interface to Qt's cache, so it is released through
        // deleteAccessibleInterface and not with delete.
        items_[id] = QAccessible::registerAccessibleInterface(item);
        return item;
    }

    ~AccessibleView() override {
        for (const auto& [id, accessibleId] : items_) {
            QAccessible::deleteAccessibleInterface(accessibleId);
        }
    }

  private:
    // Mutable because const queries such as child() and focusChild() fill it.
    mutable std::map<int32_t, QAccessible::Id> items_;
};

// The class name check is what makes the cast valid; null leaves the object to other factories.
QAccessibleInterface* ViewFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("vorlan::VorlanView") && object != nullptr &&
        object->isWidgetType()) {
        return new AccessibleView(static_cast<VorlanView*>(object));
    }
    return nullptr;
}

// What the view last reported, so that only changes are told.
struct Reported {
    // Ids rather than pointers, so the comparison still works after items were deleted.
    std::set<int32_t> selected;
    // 0 stands for no selected item.
    int32_t focus = 0;
    bool hasFocus = false;
};

AccessibilityEventSink& Sink() {
    static AccessibilityEventSink sink;
    return sink;
}

// The callers' events live on the stack, so a sink must not keep the pointer after it returns.
void Tell(QAccessibleEvent* event) {
    if (Sink()) {
        Sink()(event);
    } else {
        QAccessible::updateAccessibility(event);
    }
}

std::map<const VorlanView*, Reported>& ReportedSelections() {
    static std::map<const VorlanView*, Reported> reported;
    return reported;
}

}  // namespace

void InstallViewAccessibility() {
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(ViewFactory);
        installed = true;
    }
}

void SetAccessibilityEventSink(AccessibilityEventSink sink) {
    Sink() = std::move(sink);
}

void ReportViewSelection(VorlanView* view) {
    // Nobody listening: the interfaces are not even made.
    if (view == nullptr || (!QAccessible::isActive() && !Sink())) {
        return;
    }
    // A new entry starts with nothing selected and no focus, so the first report of such a view
    // sends nothing.
    auto [entry, added] = ReportedSelections().try_emplace(view);
    if (added) {
        // Connected once per view. The pointer serves only as a key here; without the erase, a
        // later view at the same address would inherit the old state.
        QObject::connect(view, &QObject::destroyed, [view] { ReportedSelections().erase(view); });
    }
    Reported& last = entry->second;
    const VorlanDoc& document = view->GetDocument();
    std::set<int32_t> selected;
    for (size_t i = 0; i < document.ItemCount(); ++i) {
        if (document.ItemAt(i)->selected) {
            selected.insert(document.ItemAt(i)->id);
        }
    }
    const DiagramItem* first = FirstSelected(document);
    const int32_t focus = first != nullptr ? first->id : 0;
    if (selected == last.selected && focus == last.focus && view->hasFocus() == last.hasFocus) {
        return;
    }
    auto* accessible = static_cast<AccessibleView*>(QAccessible::queryAccessibleInterface(view));
    // Leaves the last report unchanged, so the next call tries the same differences again.
    if (accessible == nullptr) {
        return;
    }
    std::vector<int32_t> changed;
    // Ids in exactly one of the two sets: {1, 2, 3} before and {2, 3, 4} now give 1 and 4. Both
    // inputs must be sorted, which std::set ensures.
    std::set_symmetric_difference(selected.begin(), selected.end(), last.selected.begin(),
                                  last.selected.end(), std::back_inserter(changed));
    for (const int32_t id : changed) {
        if (document.FindItemById(id) == nullptr) {
            continue;  // deleted: nothing left to describe
        }
        // The event's state names the flag that changed, not its new value, so it is set for
        // deselected items too; the listener reads the value from the item's state().
        QAccessible::State state;
        state.selected = true;
        QAccessibleStateChangeEvent event(accessible->ItemInterface(id), state);
        Tell(&event);
    }
    QAccessibleEvent within(view, QAccessible::SelectionWithin);
    Tell(&within);
    // Sent when the first selected item changed or the view has just gained the keyboard focus.
    // Adding an item further back to the selection moves no focus.
    if (first != nullptr && view->hasFocus() && (focus != last.focus || !last.hasFocus)) {
        QAccessibleEvent focused(accessible->ItemInterface(focus), QAccessible::Focus);
        Tell(&focused);
    }
    last.selected = std::move(selected);
    last.focus = focus;
    last.hasFocus = view->hasFocus();
}

}  // namespace vorlan
