#pragma once

#include <QWidget>
#include <memory>

#include "canvas/app_state.h"
#include "model/geometry.h"
#include "model/interfaces.h"
#include "model/relationship.h"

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

    // The interaction state; public so that painting, gestures and tests read it directly.
    bool secondPaintPending = false;
    int32_t hScrollPos = 0;
    int32_t vScrollPos = 0;
    Point lastPoint;
    Point canvasOrigin;
    RelationshipPart dragPart = RelationshipPart::None;
    Relationship* dragRelationship = nullptr;
    bool rubberBanding = false;
    Point rubberBandAnchor;
    Point rubberBandCorner;
    DiagramItem* contextItem = nullptr;
    DiagramItem* connectSource = nullptr;
    Point connectStart;
    Point connectEnd;
    bool connecting = false;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    VorlanDoc& document_;
    AppState& app_;
    ItemEditor* itemEditor_ = nullptr;
    RelationshipPrompt* prompt_ = nullptr;
    std::unique_ptr<PrintJob> printJob_;
};

}  // namespace vorlan
