// The view's construction, layout and commands.

#include "canvas/vorlan_view.h"

#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <map>

#include "canvas/command_ids.h"
#include "canvas/find_bar.h"
#include "canvas/print_job.h"
#include "model/relationship.h"
#include "model/table.h"
#include "model/text_label.h"
#include "model/vorlan_doc.h"
#include "persist/qt/clipboard_transfer.h"
#include "platform/app_resources.h"
#include "platform/deletion_prompts.h"
#include "platform/draw_resources.h"

namespace vorlan {

namespace {}  // namespace

VorlanView::VorlanView(VorlanDoc& document, AppState& app, QWidget* parent)
    : QWidget(parent), document_(document), app_(app) {
    // Every painting covers the whole canvas from an off-screen image: erasing first would
    // only make it flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    // Hover cursors need moves without a button held.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);

    hBar_ = new QScrollBar(Qt::Horizontal, this);
    vBar_ = new QScrollBar(Qt::Vertical, this);
    for (QScrollBar* bar : {hBar_, vBar_}) {
        // The ranges widen beyond the fixed span when the diagram does (see UpdateReach).
        bar->setRange(0, ScrollMax);
        bar->setSingleStep(1);
        bar->setPageStep(ScrollPageStep);
        bar->setValue(0);
        // Keys reach the view only as commands: the arrows move items, they never scroll.
        bar->setFocusPolicy(Qt::NoFocus);
        // The wheel over a bar scrolls as it does over the canvas.
        bar->installEventFilter(this);
        connect(bar, &QAbstractSlider::actionTriggered, this,
                [this, bar](int action) { OnBarAction(bar, action); });
        connect(bar, &QAbstractSlider::sliderReleased, this, [this, bar] {
            const int pos = bar->sliderPosition();
            if (bar == hBar_) {
                HScroll(ScrollCode::ThumbPosition, pos);
            } else {
                VScroll(ScrollCode::ThumbPosition, pos);
            }
        });
        // The bar's own menu ("Scroll here" and the like) sets the value without an action:
        // a position the view does not hold yet is a thumb position.
        connect(bar, &QAbstractSlider::valueChanged, this, [this, bar](int value) {
            if (bar == hBar_ && value != hScrollPos) {
                HScroll(ScrollCode::ThumbPosition, value);
            } else if (bar == vBar_ && value != vScrollPos) {
                VScroll(ScrollCode::ThumbPosition, value);
            }
        });
    }
    findBar_ = new FindBar(*this);
    LayoutBars();
    itemBounds_ = document_.Extent();
    UpdateReach();
    if (document_.Metrics() == nullptr) {
        // A document's first view: it is shown as the last one was chosen to be.
        document_.SetShowColumnTypes(app_.showColumnTypes);
        document_.SetTextMetrics(
            std::make_shared<MeasuredTextMetrics>(Draw().rowPitch, TextWidthMeasure(Draw())));
    }
    listener_ =
        document_.AddListener([this](const DocumentChange& change) { OnDocumentChanged(change); });
    Repaint();
}

VorlanView::~VorlanView() {
    EndGesture();
    document_.RemoveListener(listener_);
}

void VorlanView::OnDocumentChanged(const DocumentChange& change) {
    // Another view's edit, an Undo or a dialog may have taken items this view holds.
    ForgetDeletedItems();
    // Moves, additions, deletions and loads change how far the bars reach.
    itemBounds_ = document_.Extent();
    UpdateReach();
    findBar_->MarkStale();
    Repaint();
    if (change.history || change.content || change.items) {
        emit documentChanged();
    }
}

void VorlanView::EndGesture() {
    if (gestureOpen_) {
        gestureOpen_ = false;
        document_.EndEdit();
    }
}

bool VorlanView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel && (watched == hBar_ || watched == vBar_)) {
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QSize VorlanView::CanvasAreaSize() const {
    const int w = width() - (vBar_ != nullptr ? vBar_->width() : 0);
    const int h = height() - (hBar_ != nullptr ? hBar_->height() : 0);
    return QSize(std::max(0, w), std::max(0, h));
}

void VorlanView::LayoutBars() {
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int w = std::max(0, width() - extent);
    const int h = std::max(0, height() - extent);
    hBar_->setGeometry(0, h, w, extent);
    vBar_->setGeometry(w, 0, extent, h);
}

void VorlanView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutBars();
    UpdateReach();
}

Rect VorlanView::VisibleCanvasRect() const {
    const QSize area = CanvasAreaSize();
    const Point topLeft = ToCanvas(QPoint(0, 0));
    const Point bottomRight = ToCanvas(QPoint(area.width(), area.height()));
    return Rect{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

Point VorlanView::PasteOrigin() const {
    const Rect shown = VisibleCanvasRect();
    // As an origin: the pasting code places items at minus this point.
    return Point{WrapAdd(0, -int64_t{shown.left}), WrapAdd(0, -int64_t{shown.top})};
}

void VorlanView::Repaint() {
    update();
}

const DrawResources& VorlanView::Draw() const {
    if (app_.resources != nullptr) {
        return app_.resources->draw;
    }
    if (!fallbackDraw_) {
        fallbackDraw_ = std::make_unique<DrawResources>(CreateDrawResources());
    }
    return *fallbackDraw_;
}

bool VorlanView::HandlesCommand(int commandId) {
    switch (commandId) {
        case cmd::EditUndo:
        case cmd::EditRedo:
        case cmd::EditCopy:
        case cmd::EditCut:
        case cmd::EditPaste:
        case cmd::EditDelete:
        case cmd::CopyDiagram:
        case cmd::SelectAll:
        case cmd::InsertFacts:
        case cmd::InsertDimensions:
        case cmd::InsertRelationships:
        case cmd::InsertLabels:
        case cmd::SelectMode:
        case cmd::ConnectMode:
        case cmd::BringToFront:
        case cmd::SendToBack:
        case cmd::ConvertToFact:
        case cmd::ConvertToDimension:
        case cmd::MoveLeft:
        case cmd::MoveUp:
        case cmd::MoveRight:
        case cmd::MoveDown:
        case cmd::FitToPage:
        case cmd::FilePrint:
        case cmd::FilePrintPreview:
        case cmd::ViewZoomIn:
        case cmd::ViewZoomOut:
        case cmd::ViewActualSize:
        case cmd::ViewFitDiagram:
        case cmd::ViewFitSelection:
        case cmd::EditFind:
        case cmd::ViewColumnTypes:
            return true;
        default:
            return false;
    }
}

bool VorlanView::HandleCommand(int commandId) {
    // A command never joins the step of a drag that lost its release.
    EndGesture();
    switch (commandId) {
        case cmd::EditUndo:
            document_.Undo();
            return true;
        case cmd::EditRedo:
            document_.Redo();
            return true;
        case cmd::EditCopy:
        case cmd::EditCut:
        case cmd::EditPaste:
            RunClipboard(commandId);
            return true;
        case cmd::EditDelete:
            if (!ConfirmDeleteItems(this)) {
                return true;
            }
            document_.EditDeleteSelection();
            Repaint();
            return true;
        case cmd::CopyDiagram:
            CopyDiagram();
            return true;
        case cmd::SelectAll:
            document_.SelectAll(true);
            Repaint();
            return true;
        case cmd::InsertFacts:
        case cmd::InsertDimensions:
        case cmd::InsertRelationships:
        case cmd::InsertLabels:
            RunEditor(commandId);
            return true;
        case cmd::SelectMode:
        case cmd::ConnectMode:
            // The mode belongs to the application: every window follows it, none repaints.
            app_.canvasMode =
                commandId == cmd::SelectMode ? CanvasMode::Select : CanvasMode::Connect;
            if (app_.updateModeButtons) {
                app_.updateModeButtons();
            }
            return true;
        case cmd::BringToFront:
        case cmd::SendToBack:
            Restack(commandId);
            return true;
        case cmd::ConvertToFact:
        case cmd::ConvertToDimension:
            ConvertContextItem(commandId == cmd::ConvertToFact);
            return true;
        case cmd::MoveLeft:
            document_.EditNudgeSelection(-1, 0);
            Repaint();
            return true;
        case cmd::MoveUp:
            document_.EditNudgeSelection(0, -1);
            Repaint();
            return true;
        case cmd::MoveRight:
            document_.EditNudgeSelection(1, 0);
            Repaint();
            return true;
        case cmd::MoveDown:
            document_.EditNudgeSelection(0, 1);
            Repaint();
            return true;
        case cmd::FitToPage:
            // The main frame shows the check mark; the canvas itself looks the same.
            app_.fitPage = !app_.fitPage;
            return true;
        case cmd::FilePrint:
            PrintCommand();
            return true;
        case cmd::FilePrintPreview:
            PrintPreviewCommand();
            return true;
        case cmd::ViewZoomIn:
        case cmd::ViewZoomOut:
        case cmd::ViewActualSize:
        case cmd::ViewFitDiagram:
        case cmd::ViewFitSelection:
            ZoomCommand(commandId);
            return true;
        case cmd::EditFind:
            findBar_->Open();
            return true;
        case cmd::ViewColumnTypes:
            // The document's display state; the last choice becomes the one new documents get.
            document_.SetShowColumnTypes(!document_.ShowColumnTypes());
            app_.showColumnTypes = document_.ShowColumnTypes();
            return true;
        default:
            return false;
    }
}

void VorlanView::ZoomCommand(int commandId) {
    switch (commandId) {
        case cmd::ViewZoomIn:
            SetZoom(ZoomStepIn(zoom_));
            break;
        case cmd::ViewZoomOut:
            SetZoom(ZoomStepOut(zoom_));
            break;
        case cmd::ViewActualSize:
            SetZoom(1.0);
            break;
        default:
            // Fitting nothing (an empty diagram, no selection) leaves the view as it is.
            if (const std::optional<Rect> bounds =
                    ItemBounds(document_, commandId == cmd::ViewFitSelection)) {
                ZoomToRect(*bounds);
            }
            break;
    }
}

void VorlanView::RunClipboard(int commandId) {
    {
        ClipboardTransfer transfer(document_, PasteOrigin(), Draw(), this);
        if (commandId == cmd::EditCopy) {
            transfer.Copy();
        } else if (commandId == cmd::EditCut) {
            transfer.Cut();
        } else {
            // Clearing the selection before the pasted items take it is part of the step.
            document_.BeginEdit("Paste");
            transfer.Paste();
            document_.EndEdit();
        }
    }
    Repaint();
}

void VorlanView::CopyDiagram() {
    const std::vector<ItemHandle> saved = document_.SelectedHandles();
    document_.SelectAll(true);
    {
        ClipboardTransfer transfer(document_, PasteOrigin(), Draw(), this);
        transfer.Copy();
    }
    document_.SetSelection(saved);
    Repaint();
}

std::string DialogStepName(int commandId) {
    switch (commandId) {
        case cmd::InsertFacts:
            return "Fact tables changes";
        case cmd::InsertDimensions:
            return "Dimension tables changes";
        case cmd::InsertRelationships:
            return "Relationships changes";
        default:
            return "Labels changes";
    }
}

void VorlanView::RunEditor(int commandId) {
    if (itemEditor_ == nullptr) {
        return;
    }
    // Everything done in the dialog, from opening to closing, is one step.
    document_.BeginEdit(DialogStepName(commandId));
    switch (commandId) {
        case cmd::InsertFacts:
            itemEditor_->EditFacts(*this, nullptr);
            break;
        case cmd::InsertDimensions:
            itemEditor_->EditDimensions(*this, nullptr);
            break;
        case cmd::InsertRelationships:
            itemEditor_->EditRelationships(*this, nullptr);
            break;
        default:
            itemEditor_->EditLabels(*this, nullptr);
            break;
    }
    document_.EndEdit();
    Repaint();
}

void VorlanView::Restack(int commandId) {
    // The item may have gone since the context menu picked it.
    if (document_.IsAlive(contextItem)) {
        if (commandId == cmd::BringToFront) {
            document_.EditBringToFront(contextItem);
        } else {
            document_.EditSendToBack(contextItem);
        }
    } else {
        contextItem = 0;
    }
    Repaint();
}

void VorlanView::ConvertContextItem(bool toFact) {
    DiagramItem* item = document_.Resolve(contextItem);
    if (item == nullptr || item->TypeCode() != (toFact ? kDimensionCode : kFactCode)) {
        return;
    }
    if (toFact && static_cast<DimensionTable*>(item)->primaryKey != nullptr &&
        !ConfirmDropPrimaryKey(this)) {
        return;
    }
    if (Table* made = document_.EditConvertTable(contextItem)) {
        contextItem = made->Handle();
    }
    Repaint();
}

void VorlanView::ForgetDeletedItems() {
    if (dragRelationship != 0 && !document_.IsAlive(dragRelationship)) {
        dragRelationship = 0;
        dragPart = RelationshipPart::None;
    }
    if (connectSource != 0 && !document_.IsAlive(connectSource)) {
        connectSource = 0;
        connecting = false;
    }
    if (contextItem != 0 && !document_.IsAlive(contextItem)) {
        contextItem = 0;
    }
}

}  // namespace vorlan
