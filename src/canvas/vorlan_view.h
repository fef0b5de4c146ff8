#pragma once

#include <QImage>
#include <QPointF>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>

#include "canvas/view_geometry.h"
#include "model/geometry.h"
#include "model/interfaces.h"
#include "model/relationship.h"
#include "model/vorlan_doc.h"
#include "platform/app_state.h"

class QPrinter;
class QScrollBar;

namespace vorlan {

class DiagramItem;
class FactTable;
class DimensionTable;
class Relationship;
class TextLabel;
class VorlanDoc;
class VorlanView;
class PrintJob;
class FindBar;
struct DrawResources;

// Opens the editing dialogs for a view; the application supplies the real dialogs, tests a fake.
// `first` is the item to show first, or none when the dialog was opened from its command.
class ItemEditor {
  public:
    virtual ~ItemEditor() = default;
    virtual void EditFacts(VorlanView& view, FactTable* first) = 0;
    virtual void EditDimensions(VorlanView& view, DimensionTable* first) = 0;
    virtual void EditRelationships(VorlanView& view, Relationship* first) = 0;
    virtual void EditLabels(VorlanView& view, TextLabel* first) = 0;
};

inline constexpr int32_t ScrollMax = 100;
inline constexpr int32_t CanvasWidth = 1600;
inline constexpr int32_t CanvasHeight = 1200;

// The platform's scroll codes, as the scroll handlers take them.
namespace ScrollCode {
inline constexpr int LineBack = 0;
inline constexpr int LineForward = 1;
inline constexpr int PageBack = 2;
inline constexpr int PageForward = 3;
inline constexpr int ThumbPosition = 4;
inline constexpr int ThumbTrack = 5;
inline constexpr int ToStart = 6;
inline constexpr int ToEnd = 7;
inline constexpr int EndScroll = 8;
}  // namespace ScrollCode

// Positions a page step moves a scroll bar.
inline constexpr int32_t ScrollPageStep = 5;

// The client position of canvas point (0, 0) for a scroll position along a span.
int32_t OriginForScrollPos(int32_t pos, double span);

// The name of the history step a visit of an editing dialog becomes; the command opens it.
std::string DialogStepName(int commandId);

// The canvas of one document window.
class VorlanView : public QWidget, public ViewPlacement {
    Q_OBJECT
  public:
    VorlanView(VorlanDoc& document, AppState& app, QWidget* parent = nullptr);
    ~VorlanView() override;

    VorlanDoc& GetDocument() const { return document_; }
    AppState& App() const { return app_; }

    // Carries out a command of the document window; false when the view has no handler.
    bool HandleCommand(int commandId);
    // Whether the view has a handler for the command (menus grey the others).
    static bool HandlesCommand(int commandId);

    void SetItemEditor(ItemEditor* editor) { itemEditor_ = editor; }
    void SetRelationshipPrompt(RelationshipPrompt* prompt) { prompt_ = prompt; }

    // ViewPlacement
    VorlanDoc* PlacementDocument() const override { return &document_; }
    Rect VisibleCanvasRect() const override;

    // Invalidate the whole client area; paint happens later.
    void Repaint();

    // The scroll-bar handlers: `code` is one of ScrollCode, `thumbPosition` is read by the
    // thumb codes only. Every code clamps, updates the bar and the origin, and repaints.
    void HScroll(int code, int thumbPosition = 0);
    void VScroll(int code, int thumbPosition = 0);
    // Scrolls by client pixels (the wheel, a touchpad, a pan), within the reach of the bars.
    void ScrollByPixels(double dx, double dy);
    QScrollBar* HorizontalBar() const { return hBar_; }
    QScrollBar* VerticalBar() const { return vBar_; }

    // The part of the widget the canvas is shown in: all but the two scroll bars.
    QSize CanvasAreaSize() const;

    // The zoom of this view (1 is 100 %); it is not part of the document. SetZoom keeps the
    // canvas point under the client point `anchor` where it is.
    double Zoom() const { return zoom_; }
    void SetZoom(double zoom, QPointF anchor);
    void SetZoom(double zoom);
    // Zooms and scrolls so that the rect of canvas units fills the canvas area, centred.
    void ZoomToRect(const Rect& canvasRect);
    // Scrolls the least that brings the rect of canvas units into view, if it is not in view.
    // `comfortably`: a rect near an edge counts as out of view too, and it lands a quarter of
    // the window inside rather than at the edge (where find takes the eye).
    void ScrollIntoView(const Rect& canvasRect, bool comfortably = false);
    // The origin a paste is placed by: minus the canvas point at the top-left of the window.
    Point PasteOrigin() const;
    // Client pixel to canvas point and back, at this view's scroll and zoom.
    Point ToCanvas(QPoint client) const;
    QPoint ToClient(Point canvas) const;

    // Paintings run so far, and the picture last put on screen; painting tests read these.
    uint64_t PaintCount() const { return paintCount_; }
    const QImage& ShownFrame() const { return shownFrame_; }

    // The find bar, made with the view and shown by the find command.
    FindBar& Finder() const { return *findBar_; }

    // The running print job, or none outside printing.
    PrintJob* CurrentPrintJob() const { return printJob_.get(); }

    // The interaction state; public so that painting, gestures and tests read it directly.
    // Items are named by the document's handles, which say when an item has gone.
    int32_t hScrollPos = 0;
    int32_t vScrollPos = 0;
    Point lastPoint;
    Point canvasOrigin;
    RelationshipPart dragPart = RelationshipPart::None;
    ItemHandle dragRelationship = 0;
    bool rubberBanding = false;
    Point rubberBandAnchor;
    Point rubberBandCorner;
    ItemHandle contextItem = 0;
    ItemHandle connectSource = 0;
    Point connectStart;
    Point connectEnd;
    bool connecting = false;

  signals:
    // The document changed in a way its frame shows: the history, the modified flag.
    void documentChanged();
    // The zoom changed (the frame's status bar shows it).
    void zoomChanged(double zoom);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // --- mouse gestures (view_mouse.cpp) ---
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // Whether the event lies on the canvas itself: not past the window's edge, nor on a bar.
    bool InCanvasArea(const QMouseEvent* event) const;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    // The canvas point under a mouse event.
    Point CanvasPoint(const QMouseEvent* event) const;
    // The first item picked front to back; a relationship part found on the way goes to
    // dragPart and dragRelationship.
    DiagramItem* PickItem(Point p);
    // The frontmost and the backmost item whose HitTest is true.
    DiagramItem* FrontHit(Point p) const;
    DiagramItem* BackHit(Point p) const;
    // Ends the step a drag opened at its press, if one is open.
    void EndGesture();
    void ShowCursor(const QCursor AppResources::*cursor);
    void SelectPress(Point p, bool ctrl);
    void SelectDrag(Point p);
    void Hover(Point p);
    void SelectRelease();
    void ConnectMove(Point p);
    void ConnectPress(Point p);
    void ConnectRelease(Point p, bool wasConnecting);
    void ContextMenuAt(Point p, const QPoint& globalPos);
    void ContextMenuFor(DiagramItem* item, const QPoint& globalPos);
    void OpenEditor(DiagramItem* item);
    void OpenEditorFor(DiagramItem* item);
    // Opens the step that a drag from here to the release becomes.
    void BeginGesture(const char* stepName);

  protected:
    // --- end of mouse gestures ---

  private:
    void LayoutBars();
    // Sets the bars' ranges from the diagram's extent, the window and the zoom.
    void UpdateReach();
    // Puts canvasOrigin at the exact origin and the bars at the positions nearest to it.
    void SetExactOrigin(QPointF origin);
    // Widens the reach to hold `origin`, then goes there.
    void MoveOrigin(QPointF origin);
    // Starts, follows and ends a pan by the middle button or Space+drag.
    bool PanEvent(QMouseEvent* event);
    void OnBarAction(QScrollBar* bar, int action);
    int32_t ApplyScroll(QScrollBar* bar, ScrollSpan span, int32_t pos, int code, int thumbPosition);
    const DrawResources& Draw() const;
    void RunClipboard(int commandId);
    void CopyDiagram();
    void RunEditor(int commandId);
    void Restack(int commandId);
    // The context item becomes a table of the other kind, as one step.
    void ConvertContextItem(bool toFact);
    // Drops the references of the interaction state to items that have left the document.
    void ForgetDeletedItems();
    void OnDocumentChanged(const DocumentChange& change);
    // The zoom commands of the View menu.
    void ZoomCommand(int commandId);
    void PrintCommand();
    void PrintPreviewCommand();

    VorlanDoc& document_;
    AppState& app_;
    ItemEditor* itemEditor_ = nullptr;
    RelationshipPrompt* prompt_ = nullptr;
    std::unique_ptr<PrintJob> printJob_;
    QScrollBar* hBar_ = nullptr;
    QScrollBar* vBar_ = nullptr;
    // Stands in for the application's resources when a view is made without them.
    mutable std::unique_ptr<DrawResources> fallbackDraw_;
    QImage shownFrame_;
    uint64_t paintCount_ = 0;
    int listener_ = 0;
    // Whether this view opened the document's current step (a drag in progress).
    bool gestureOpen_ = false;
    FindBar* findBar_ = nullptr;
    double zoom_ = 1.0;
    // The items' bounds as of the last change of the document: what the bars must reach.
    std::optional<Rect> itemBounds_;
    // The origin with the fractions that wheel pixels and zoom anchors leave; the bars' own
    // steps snap it back to their positions.
    QPointF exactOrigin_;
    int32_t hMin_ = 0;
    int32_t hMax_ = ScrollMax;
    int32_t vMin_ = 0;
    int32_t vMax_ = ScrollMax;
    bool spaceHeld_ = false;
    bool panning_ = false;
    QPoint panLast_;
};

}  // namespace vorlan
