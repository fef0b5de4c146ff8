// Mouse input of the canvas: picking, dragging, rubber-band selection, label sizing, connect mode,
// double click and the item context menu.

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusTipEvent>
#include <algorithm>
#include <tuple>

#include "canvas/command_ids.h"
#include "canvas/find_bar.h"
#include "canvas/vorlan_view.h"
#include "model/relationship.h"
#include "model/table.h"
#include "model/text_label.h"
#include "model/vorlan_doc.h"
#include "platform/app_resources.h"

namespace vorlan {

namespace {

// Without a prompt there is nobody to ask, and joining two dimensions needs an answer.
class DeclinePrompt : public RelationshipPrompt {
  public:
    PromptAnswer AskNewRelationship(const DimensionTable&, const DimensionTable&) override {
        return PromptAnswer::Cancel;
    }
};

const QCursor AppResources::*GripCursor(LabelGrip grip) {
    switch (grip) {
        case LabelGrip::Body:
            return &AppResources::MoveCursor;
        case LabelGrip::Top:
        case LabelGrip::Bottom:
            return &AppResources::SizeNSCursor;
        case LabelGrip::Left:
        case LabelGrip::Right:
            return &AppResources::SizeWECursor;
        case LabelGrip::TopLeft:
        case LabelGrip::BottomRight:
            return &AppResources::SizeNWSECursor;
        case LabelGrip::TopRight:
        case LabelGrip::BottomLeft:
            return &AppResources::SizeNESWCursor;
        default:
            return nullptr;
    }
}

}  // namespace

Point VorlanView::CanvasPoint(const QMouseEvent* event) const {
    return ToCanvas(event->position().toPoint());
}

DiagramItem* VorlanView::PickItem(Point p) {
    for (DiagramItem* item : document_.ItemsMeeting(PointReach(p))) {
        if (item->TypeCode() == kRelationshipCode) {
            auto* rel = static_cast<Relationship*>(item);
            const RelationshipPart part = rel->HitPart(p);
            if (part != RelationshipPart::None) {
                dragPart = part;
                dragRelationship = rel->Handle();
                return rel;
            }
        }
        if (item->HitTest(p)) {
            return item;
        }
    }
    return nullptr;
}

DiagramItem* VorlanView::FrontHit(Point p) const {
    for (DiagramItem* item : document_.ItemsMeeting(PointReach(p))) {
        if (item->HitTest(p)) {
            return item;
        }
    }
    return nullptr;
}

DiagramItem* VorlanView::BackHit(Point p) const {
    DiagramItem* found = nullptr;
    for (DiagramItem* item : document_.ItemsMeeting(PointReach(p))) {
        if (item->HitTest(p)) {
            found = item;
        }
    }
    return found;
}

void VorlanView::ShowCursor(const QCursor AppResources::*cursor) {
    // The cursor stays on the widget until the next one is set; Qt never restores a class cursor.
    if (app_.resources != nullptr && cursor != nullptr) {
        setCursor(app_.resources->*cursor);
    }
}

bool VorlanView::PanEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (event->button() == Qt::MiddleButton ||
                (event->button() == Qt::LeftButton && spaceHeld_)) {
                EndGesture();
                panning_ = true;
                panLast_ = at;
                setCursor(Qt::ClosedHandCursor);
                return true;
            }
            return false;
        case QEvent::MouseMove:
            if (panning_) {
                // The canvas follows the hand.
                const QPoint moved = at - panLast_;
                panLast_ = at;
                ScrollByPixels(-moved.x(), -moved.y());
                return true;
            }
            return false;
        case QEvent::MouseButtonRelease:
            if (panning_ && (event->buttons() & (Qt::LeftButton | Qt::MiddleButton)) == 0) {
                panning_ = false;
                ShowCursor(&AppResources::ArrowCursor);
                return true;
            }
            return panning_;
        default:
            return false;
    }
}

void VorlanView::mousePressEvent(QMouseEvent* event) {
    if (PanEvent(event)) {
        return;
    }
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const Point p = CanvasPoint(event);
    dragPart = RelationshipPart::None;
    EndGesture();
    if (app_.canvasMode == CanvasMode::Connect) {
        ConnectPress(p);
    } else {
        SelectPress(p, event->modifiers().testFlag(Qt::ControlModifier));
    }
}

bool VorlanView::InCanvasArea(const QMouseEvent* event) const {
    return QRect(QPoint(0, 0), CanvasAreaSize()).contains(event->position().toPoint());
}

void VorlanView::mouseMoveEvent(QMouseEvent* event) {
    // Qt keeps sending moves while the button is held outside the canvas (past the window's
    // edge or over a scroll bar); the view does not follow the pointer there, so that a dragged
    // table cannot leave the reachable canvas.
    if (PanEvent(event) || !InCanvasArea(event)) {
        return;
    }
    const Point p = CanvasPoint(event);
    if (app_.canvasMode == CanvasMode::Connect) {
        ConnectMove(p);
    } else if (event->buttons().testFlag(Qt::LeftButton)) {
        SelectDrag(p);
    } else {
        Hover(p);
    }
}

void VorlanView::mouseReleaseEvent(QMouseEvent* event) {
    // Qt's implicit grab delivers the release even outside the window, so every gesture ends
    // here and none is left hanging; one ended outside joins nothing.
    if (PanEvent(event)) {
        return;
    }
    const Point p = CanvasPoint(event);
    const bool inside = InCanvasArea(event);
    if (event->button() == Qt::RightButton) {
        // Over a scroll bar or outside the window nothing of the canvas is under the pointer.
        if (inside) {
            ContextMenuAt(p, event->globalPosition().toPoint());
        }
        return;
    }
    if (event->button() != Qt::LeftButton) {
        return;
    }
    dragPart = RelationshipPart::None;
    const bool wasConnecting = connecting;
    connecting = false;
    if (app_.canvasMode == CanvasMode::Connect) {
        ConnectRelease(p, wasConnecting && inside);
    } else {
        SelectRelease();
    }
    // The drag from its press to here is one step.
    EndGesture();
}

void VorlanView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    EndGesture();
    DiagramItem* item = PickItem(CanvasPoint(event));
    if (item == nullptr) {
        return;
    }
    OpenEditor(item);
    // The dialog may have deleted the relationship held by the pick, and its window may have
    // taken the release that would otherwise clear it.
    dragPart = RelationshipPart::None;
    dragRelationship = 0;
    Repaint();
}

void VorlanView::SelectPress(Point p, bool ctrl) {
    DiagramItem* item = PickItem(p);
    if (item == nullptr) {
        document_.SelectAll(false);
        rubberBandAnchor = p;
        rubberBandCorner = p;
        rubberBanding = true;
    } else if (item->TypeCode() == kLabelCode &&
               static_cast<TextLabel*>(item)->grip != LabelGrip::None &&
               static_cast<TextLabel*>(item)->grip != LabelGrip::Body) {
        // A sizing grip resizes one label only, so nothing else may ride along on the drag.
        document_.SelectAll(false);
        document_.EditSelect(item->Handle(), true);
        BeginGesture("Resize");
    } else {
        rubberBanding = false;
        if (!item->selected) {
            if (!ctrl) {
                document_.SelectAll(false);
            }
            document_.EditSelect(item->Handle(), true);
        }
        BeginGesture(dragPart != RelationshipPart::None ? "Reshape" : "Move");
    }
    lastPoint = p;
    Repaint();
}

void VorlanView::SelectDrag(Point p) {
    if (rubberBanding) {
        rubberBandCorner = p;
        Repaint();
    } else if (dragPart != RelationshipPart::None) {
        if (document_.ResolveAs<Relationship>(dragRelationship, kRelationshipCode) != nullptr) {
            // A reshaped line is saved with the diagram, so closing must offer to save it.
            document_.EditDragPart(dragRelationship, dragPart, p);
        } else {
            dragPart = RelationshipPart::None;
            dragRelationship = 0;
        }
    } else {
        document_.EditMoveSelection(p.x - lastPoint.x, p.y - lastPoint.y);
    }
    lastPoint = p;
}

void VorlanView::Hover(Point p) {
    bool hoverChanged = false;
    const QCursor AppResources::*cursor = nullptr;
    // Only what is under the pointer can set the cursor, and only labels that show a hover
    // state can change theirs; the rest of the list is left alone as before.
    for (DiagramItem* item : document_.HoverCandidates(p)) {
        switch (item->TypeCode()) {
            case kRelationshipCode:
                if (static_cast<Relationship*>(item)->HitPart(p) != RelationshipPart::None) {
                    cursor = &AppResources::MoveCursor;
                }
                break;
            case kLabelCode: {
                auto* label = static_cast<TextLabel*>(item);
                if (document_.UpdateHover(label->Handle(), p)) {
                    hoverChanged = true;
                }
                cursor = GripCursor(label->grip);
                break;
            }
            default:
                if (item->HitTest(p)) {
                    cursor = &AppResources::MoveCursor;
                }
                break;
        }
        // Items behind the one that set the cursor are not asked, so their labels keep their
        // last hover state.
        if (cursor != nullptr) {
            break;
        }
    }
    ShowCursor(cursor != nullptr ? cursor : &AppResources::ArrowCursor);
    if (hoverChanged) {
        Repaint();
    }
    lastPoint = p;
}

void VorlanView::SelectRelease() {
    if (!rubberBanding) {
        return;
    }
    rubberBanding = false;
    // The rectangle of the last move: the release point itself is not used.
    const Rect rect = NormalizedRect(rubberBandAnchor, rubberBandCorner);
    Repaint();
    document_.SelectInRect(rect);
}

void VorlanView::ConnectMove(Point p) {
    ShowCursor(FrontHit(p) != nullptr ? &AppResources::ConnectHitCursor
                                      : &AppResources::ConnectCursor);
    if (connecting) {
        connectEnd = p;
        Repaint();
    }
}

void VorlanView::ConnectPress(Point p) {
    // When items overlap, the one nearest the back becomes the source.
    DiagramItem* source = BackHit(p);
    if (source == nullptr) {
        return;
    }
    connecting = true;
    connectSource = source->Handle();
    connectStart = p;
    connectEnd = p;
    Repaint();
}

void VorlanView::ConnectRelease(Point p, bool wasConnecting) {
    DiagramItem* target = FrontHit(p);
    if (wasConnecting && target != nullptr) {
        // A connection that ends over an item marks the document even when it makes nothing.
        document_.SetModifiedFlag(true);
        // The source may have been deleted while the button was held.
        if (DiagramItem* source = document_.Resolve(connectSource)) {
            DeclinePrompt decline;
            RelationshipPrompt& prompt = prompt_ != nullptr ? *prompt_ : decline;
            document_.EditAddItems("Connect",
                                   [&] { ConnectTables(document_, source, target, prompt); });
        }
    }
    Repaint();
}

void VorlanView::ContextMenuAt(Point p, const QPoint& globalPos) {
    dragPart = RelationshipPart::None;
    dragRelationship = 0;
    ContextMenuFor(FrontHit(p), globalPos);
}

void VorlanView::contextMenuEvent(QContextMenuEvent* event) {
    if (event->reason() != QContextMenuEvent::Keyboard || rubberBanding || connecting ||
        QApplication::mouseButtons() != Qt::NoButton) {
        // The mouse's menu comes with the right button's release.
        QWidget::contextMenuEvent(event);
        return;
    }
    // The Menu key or Shift+F10: the menu of the front-most selected item, at its corner.
    for (DiagramItem* item : document_.GetItems()) {
        if (!item->selected || item->TypeCode() == kRelationshipCode) {
            continue;
        }
        const QRect area(QPoint(0, 0), CanvasAreaSize());
        const QPoint corner = ToClient(Point{item->x, item->y});
        const int64_t cx = int64_t(corner.x()) + 10;
        const int64_t cy = int64_t(corner.y()) + 10;
        const QPoint client(int(std::clamp<int64_t>(cx, 0, std::max(0, area.right()))),
                            int(std::clamp<int64_t>(cy, 0, std::max(0, area.bottom()))));
        event->accept();
        ContextMenuFor(item, mapToGlobal(client));
        return;
    }
    event->accept();
}

void VorlanView::keyPressEvent(QKeyEvent* event) {
    // Shift+F10 is the other key for the context menu; only the Menu key comes as one by itself.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(0, 0),
                               mapToGlobal(QPoint(0, 0)));
        contextMenuEvent(&menu);
        return;
    }
    // F3 and Shift+F3 step through the last search's matches with the bar closed too.
    if (event->key() == Qt::Key_F3 && !findBar_->Query().isEmpty()) {
        findBar_->Step(event->modifiers().testFlag(Qt::ShiftModifier) ? -1 : 1);
        return;
    }
    // Space held down turns a left drag into a pan.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        spaceHeld_ = true;
        return;
    }
    QWidget::keyPressEvent(event);
}

void VorlanView::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        spaceHeld_ = false;
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void VorlanView::focusOutEvent(QFocusEvent* event) {
    // Space may be let go while the keyboard is elsewhere (the find bar, another window), and
    // its release would never come here; a later drag must not pan.
    spaceHeld_ = false;
    QWidget::focusOutEvent(event);
}

void VorlanView::ContextMenuFor(DiagramItem* item, const QPoint& globalPos) {
    contextItem = item != nullptr ? item->Handle() : 0;
    if (contextItem == 0 || app_.resources == nullptr ||
        app_.resources->ItemContextMenu == nullptr) {
        return;
    }
    ShowCursor(&AppResources::ArrowCursor);
    QMenu* menu = app_.resources->ItemContextMenu.get();
    // The menu resource holds one popup; accept the commands either inside it or at the top.
    const QList<QAction*> top = menu->actions();
    if (!top.isEmpty() && top.front()->menu() != nullptr) {
        menu = top.front()->menu();
    }
    // The shared menu belongs to no window, so its prompts would reach no status bar; they
    // go up from the view instead, and the bar is cleared when the menu closes.
    for (QAction* action : menu->actions()) {
        const int command = action->data().toInt();
        if (command == cmd::ConvertToFact || command == cmd::ConvertToDimension) {
            action->setVisible(item->TypeCode() ==
                               (command == cmd::ConvertToFact ? kDimensionCode : kFactCode));
        }
    }
    const QMetaObject::Connection relay =
        connect(menu, &QMenu::hovered, this, [this](QAction* action) {
            QStatusTipEvent tip(action->statusTip());
            QCoreApplication::sendEvent(this, &tip);
        });
    QAction* chosen = menu->exec(globalPos);
    disconnect(relay);
    QStatusTipEvent cleared{QString()};
    QCoreApplication::sendEvent(this, &cleared);
    if (chosen == nullptr) {
        return;
    }
    bool ok = false;
    const int command = chosen->data().toInt(&ok);
    if (ok) {
        HandleCommand(command);
    }
}

void VorlanView::BeginGesture(const char* stepName) {
    EndGesture();
    document_.BeginEdit(stepName);
    gestureOpen_ = true;
}

void VorlanView::OpenEditor(DiagramItem* item) {
    if (itemEditor_ == nullptr) {
        return;
    }
    const int32_t code = item->TypeCode();
    const int command = code == kFactCode        ? cmd::InsertFacts
                        : code == kDimensionCode ? cmd::InsertDimensions
                        : code == kLabelCode     ? cmd::InsertLabels
                                                 : cmd::InsertRelationships;
    document_.BeginEdit(DialogStepName(command));
    OpenEditorFor(item);
    document_.EndEdit();
}

void VorlanView::OpenEditorFor(DiagramItem* item) {
    switch (item->TypeCode()) {
        case kFactCode:
            itemEditor_->EditFacts(*this, static_cast<FactTable*>(item));
            break;
        case kDimensionCode:
            itemEditor_->EditDimensions(*this, static_cast<DimensionTable*>(item));
            break;
        case kLabelCode:
            itemEditor_->EditLabels(*this, static_cast<TextLabel*>(item));
            break;
        case kRelationshipCode:
            itemEditor_->EditRelationships(*this, static_cast<Relationship*>(item));
            break;
        default:
            break;
    }
}

}  // namespace vorlan
