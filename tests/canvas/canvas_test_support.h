#pragma once

// A shown view over its own document, message-box answers and pixel helpers for the view's
// painting, scrolling, command and printing tests.

#include <QImage>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "canvas/vorlan_view.h"
#include "model/relationship.h"
#include "model/table.h"
#include "model/text_label.h"
#include "model/vorlan_doc.h"
#include "platform/app_resources.h"
#include "platform/app_state.h"

namespace vorlan::viewtest {

// Records which editing dialog ran; `onEdit` lets a test change the model as a dialog would.
class RecordingEditor : public ItemEditor {
  public:
    std::vector<std::string> calls;
    std::vector<const DiagramItem*> firsts;
    std::function<void(VorlanView&)> onEdit;

    void EditFacts(VorlanView& view, FactTable* first) override;
    void EditDimensions(VorlanView& view, DimensionTable* first) override;
    void EditRelationships(VorlanView& view, Relationship* first) override;
    void EditLabels(VorlanView& view, TextLabel* first) override;

  private:
    void Record(VorlanView& view, const char* which, const DiagramItem* first);
};

// Answers every message box; `answer` is what questions get. Restores the real boxes on exit.
class BoxAnswers {
  public:
    explicit BoxAnswers(bool answer);
    ~BoxAnswers();
    BoxAnswers(const BoxAnswers&) = delete;
    BoxAnswers& operator=(const BoxAnswers&) = delete;

    bool answer;
    std::vector<std::string> questions;
    std::vector<std::string> messages;
};

// One document, the shared application state with real resources, a view over them and the
// helpers that build diagrams in the document. The fixtures built on it connect their own
// fakes, then size and show the view; they drop the view before their fakes go.
struct ViewHarnessBase {
    ViewHarnessBase();
    virtual ~ViewHarnessBase();

    DimensionTable* AddDimension(const std::string& name, int32_t x, int32_t y);
    FactTable* AddFact(const std::string& name, int32_t x, int32_t y);
    TextLabel* AddLabel(int32_t x, int32_t y, int32_t width, int32_t height);
    Relationship* Join(Table& from, Table& to, RelationshipKind kind = RelationshipKind::OneToMany);
    std::vector<DiagramItem*> Selected() const;

    std::unique_ptr<AppResources> resources;
    AppState app;
    VorlanDoc doc;
    std::unique_ptr<VorlanView> view;

  protected:
    // Last touches to a new table before it goes into the document.
    virtual void PrepareTable(Table& table) {}

  private:
    template <typename T>
    T* AddTable(const std::string& name, int32_t x, int32_t y);
};

// The base with the recording editor and a view of `size`.
struct ViewHarness : ViewHarnessBase {
    explicit ViewHarness(QSize size = QSize(420, 320), bool show = true);
    ~ViewHarness() override;

    // Runs queued events until no painting is left pending.
    void Drain();

    RecordingEditor editor;
};

// Dark: all three channels below 100.
bool IsDark(QRgb pixel);
bool IsRed(QRgb pixel);
// Number of dark pixels inside `area` of the image.
int CountDark(const QImage& image, const QRect& area);
// The smallest rectangle holding every dark pixel; null when there is none.
QRect DarkBounds(const QImage& image);

// Renders page 1 of a PDF with pdftoppm at `dpi`; a null image when that fails.
QImage RenderPdfPage(const QString& pdfPath, int dpi);
// Pages of a PDF counted by pdfinfo; -1 when it cannot tell.
int PdfPageCount(const QString& pdfPath);

}  // namespace vorlan::viewtest
