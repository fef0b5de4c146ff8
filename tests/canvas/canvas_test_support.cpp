/*
 * Builds diagrams straight in a document, shows them in a real widget and turns what was painted
 * into numbers a test can compare. The base harness sets up resources, application state and view;
 * the derived one connects its editor, sizes and shows the view, then runs the event queue. Edits
 * the view asks for end up in the recording editor, and message boxes are answered for as long as
 * a BoxAnswers object lives. PDF helpers run external tools as child processes and read back an
 * image or a page count.
 */
#include "canvas_test_support.h"

#include <QApplication>
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "platform/message_box.h"

namespace vorlan::viewtest {

// Logs before running the hook, so `onEdit` already finds its own call as the last entry. The two
// lists grow together: index i in both belongs to the same request.
void RecordingEditor::Record(VorlanView& view, const char* which, const DiagramItem* first) {
    calls.emplace_back(which);
    firsts.push_back(first);
    if (onEdit) {
        onEdit(view);
    }
}

void RecordingEditor::EditFacts(VorlanView& view, FactTable* first) {
    Record(view, "facts", first);
}
void RecordingEditor::EditDimensions(VorlanView& view, DimensionTable* first) {
    Record(view, "dimensions", first);
}
void RecordingEditor::EditRelationships(VorlanView& view, Relationship* first) {
    Record(view, "relationships", first);
}
void RecordingEditor::EditLabels(VorlanView& view, TextLabel* first) {
    Record(view, "labels", first);
}

BoxAnswers::BoxAnswers(bool yes) : answer(yes) {
    // The handler captures this object and reads `answer` at each box, so a test can change it
    // between two questions. Plain messages get the same return value.
    SetMessageBoxHandler([this](const std::string& text, bool question) {
        (question ? questions : messages).push_back(text);
        return answer;
    });
}

BoxAnswers::~BoxAnswers() {
    // The handler points into this object, so it has to go first.
    SetMessageBoxHandler({});
}

ViewHarnessBase::ViewHarnessBase() : resources(CreateResources()) {
    // A borrowed pointer: `resources` is declared before `app`, `doc` and `view`, and so is
    // destroyed after them.
    app.resources = resources.get();
    view = std::make_unique<VorlanView>(doc, app);
}

ViewHarnessBase::~ViewHarnessBase() = default;

template <typename T>
T* ViewHarnessBase::AddTable(const std::string& name, int32_t x, int32_t y) {
    auto table = std::make_unique<T>();
    table->name = name;
    table->x = x;
    table->y = y;
    // Runs after the fields are set, so an override has the last word, and before the move hands
    // the table to the document.
    PrepareTable(*table);
    return doc.Add(std::move(table));
}

DimensionTable* ViewHarnessBase::AddDimension(const std::string& name, int32_t x, int32_t y) {
    return AddTable<DimensionTable>(name, x, y);
}

FactTable* ViewHarnessBase::AddFact(const std::string& name, int32_t x, int32_t y) {
    return AddTable<FactTable>(name, x, y);
}

TextLabel* ViewHarnessBase::AddLabel(int32_t x, int32_t y, int32_t width, int32_t height) {
    auto label = std::make_unique<TextLabel>();
    label->x = x;
    label->y = y;
    label->width = width;
    label->height = height;
    return doc.Add(std::move(label));
}

Relationship* ViewHarnessBase::Join(Table& from, Table& to, RelationshipKind kind) {
    return CreateRelationship(doc, from, to, kind);
}

std::vector<DiagramItem*> ViewHarnessBase::Selected() const {
    std::vector<DiagramItem*> result;
    for (DiagramItem* item : doc.GetItems()) {
        if (item->selected) {
            result.push_back(item);
        }
    }
    return result;
}

ViewHarness::ViewHarness(QSize size, bool show) {
    view->SetItemEditor(&editor);
    view->resize(size);
    if (show) {
        view->show();
        (void)QTest::qWaitForWindowExposed(view.get());
        Drain();
    }
}

ViewHarness::~ViewHarness() {
    // `editor` belongs to this struct and is destroyed before the base's members, so the view that
    // was given its address must go now.
    view.reset();
}

void ViewHarness::Drain() {
    // Tests build their diagrams by writing items directly, past the editing interface.
    doc.Relayout();
    // A painting may queue the next one; a few rounds let such chains run out.
    for (int round = 0; round < 5; ++round) {
        // Five rounds with 5 ms waits bound the delay to roughly 25 ms when idle; nothing checks
        // whether the queue is empty.
        QCoreApplication::processEvents();
        QTest::qWait(5);
    }
}

bool IsDark(QRgb pixel) {
    return qRed(pixel) < 100 && qGreen(pixel) < 100 && qBlue(pixel) < 100;
}

bool IsRed(QRgb pixel) {
    return qRed(pixel) > 200 && qGreen(pixel) < 80 && qBlue(pixel) < 80;
}

int CountDark(const QImage& image, const QRect& area) {
    // Keeps pixel() inside the image; an area wholly outside leaves an empty rectangle, so the
    // loops don't run and the count is 0.
    const QRect clipped = area.intersected(image.rect());
    int count = 0;
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            count += IsDark(image.pixel(x, y)) ? 1 : 0;
        }
    }
    return count;
}

QRect DarkBounds(const QImage& image) {
    // The limits start inside out, so the first dark pixel sets all four; `right` still at -1
    // means none was found.
    int left = image.width();
    int top = image.height();
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (IsDark(image.pixel(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    // Both corners are inclusive: a lone dark pixel at (3, 4) gives a 1 by 1 rectangle there.
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

QImage RenderPdfPage(const QString& pdfPath, int dpi) {
    QTemporaryDir dir;
    if (!dir.isValid()) {
        return {};
    }
    const QString prefix = dir.filePath(QStringLiteral("page"));
    QProcess process;
    // With -singlefile the output name is the prefix plus .png, without a page number.
    process.start(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                   QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                   QStringLiteral("1"), QStringLiteral("-singlefile"), pdfPath, prefix});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        return {};
    }
    QImage page(prefix + QStringLiteral(".png"));
    // The image is already in memory when `dir` deletes the file on return. One fixed format
    // spares callers the differences between PNG pixel layouts.
    return page.convertToFormat(QImage::Format_RGB32);
}

int PdfPageCount(const QString& pdfPath) {
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {pdfPath});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        return -1;
    }
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("Pages:"))) {
            // Skips the six characters of the label: "Pages:   3" becomes "3", then 3.
            return line.mid(6).trimmed().toInt();
        }
    }
    return -1;
}

}  // namespace vorlan::viewtest
