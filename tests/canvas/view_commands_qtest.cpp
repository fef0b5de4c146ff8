// The view's commands: their effect on the document, the modified flag and the paintings.

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>

#include "canvas/command_ids.h"
#include "canvas_test_support.h"

using namespace vorlan;
using namespace vorlan::viewtest;

namespace {

// Whether a command led to a painting once the event loop ran.
bool Repainted(ViewHarness& h, int command) {
    // Paintings still pending from the set-up are run off first, so that they cannot be counted as
    // the command's own.
    h.Drain();
    const uint64_t before = h.view->PaintCount();
    (void)h.view->HandleCommand(command);
    // A painting asked for with update() only happens once events are processed, so the second
    // count has to wait for this.
    h.Drain();
    return h.view->PaintCount() > before;
}

}  // namespace

// Qt Test runs the private slots in the order they are declared. Each test builds its own harness,
// but the clipboard belongs to the whole application, so a test that reads it must fill it first.
class ViewCommandsTest : public QObject {
    Q_OBJECT
  private slots:
    void undoInOneViewShowsInTheOther();
    void convertingAsksBeforeTheKeyGoes();
    void handlesOnlyViewCommands();
    // Qt Test finds this slot by the _data suffix and runs arrowsMoveSelection once for each row
    // it adds.
    void arrowsMoveSelection_data();
    void arrowsMoveSelection();
    void arrowsWithNothingSelected();
    void selectAllKeepsModified();
    void deleteAnsweredNo();
    void deleteAnsweredYes();
    void deleteDropsHeldReferences();
    void modeCommandsAreShared();
    void fitToPageToggles();
    void restackContextItem();
    void restackGoneContextItem();
    void insertCommandsRunEditor();
    void copyDiagramKeepsSelection();
    void cutAndPaste();
};

void ViewCommandsTest::handlesOnlyViewCommands() {
    // Only the static query is asked here. Running these ids would start real work such as
    // printing or a delete question.
    for (int id : {cmd::EditCopy,     cmd::EditCut,          cmd::EditPaste,
                   cmd::EditDelete,   cmd::CopyDiagram,      cmd::SelectAll,
                   cmd::InsertFacts,  cmd::InsertDimensions, cmd::InsertRelationships,
                   cmd::InsertLabels, cmd::SelectMode,       cmd::ConnectMode,
                   cmd::BringToFront, cmd::SendToBack,       cmd::MoveLeft,
                   cmd::MoveUp,       cmd::MoveRight,        cmd::MoveDown,
                   cmd::FitToPage,    cmd::FilePrint,        cmd::FilePrintPreview}) {
        // The loop has no row names, so the id is the only hint in the message at which command
        // failed.
        QVERIFY2(VorlanView::HandlesCommand(id), qPrintable(QString::number(id)));
    }
    ViewHarness h(QSize(200, 200), false);
    for (int id : {cmd::FileNew, cmd::FileSave, cmd::FilePrintSetup, cmd::AppExit, cmd::Help,
                   cmd::WindowCascade, 12345}) {
        QVERIFY(!VorlanView::HandlesCommand(id));
        // The static query and the actual handling have to agree: a refused id must come back as
        // false, so that a caller can pass it on.
        QVERIFY(!h.view->HandleCommand(id));
    }
}

void ViewCommandsTest::arrowsMoveSelection_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    // One step is one canvas unit, and y grows downwards, so up is -1.
    QTest::newRow("left") << cmd::MoveLeft << -1 << 0;
    QTest::newRow("up") << cmd::MoveUp << 0 << -1;
    QTest::newRow("right") << cmd::MoveRight << 1 << 0;
    QTest::newRow("down") << cmd::MoveDown << 0 << 1;
}

void ViewCommandsTest::arrowsMoveSelection() {
    QFETCH(int, command);
    QFETCH(int, dx);
    QFETCH(int, dy);
    ViewHarness h;
    DimensionTable* a = h.AddDimension("a", 0, 0);  // may go negative: nothing is clamped
    FactTable* b = h.AddFact("b", 200, 100);
    DimensionTable* still = h.AddDimension("still", 300, 10);
    Relationship* rel = h.Join(*a, *b);
    // repaint() paints before it returns, so relFrom is read after a painting, just as the end
    // compared with it below is.
    h.view->repaint();
    const Point relFrom = rel->fromPoint;
    // Only the tables are selected. The relationship is not, yet its end has to move as well.
    a->selected = b->selected = true;
    // Adding the items may have set the flag. Clearing it makes the last check speak for the
    // command alone.
    h.doc.SetModifiedFlag(false);
    QVERIFY(Repainted(h, command));
    // In the "left" row dx is -1 and dy 0: a goes from (0, 0) to (-1, 0) and b from (200, 100) to
    // (199, 100).
    QCOMPARE(a->x, dx);
    QCOMPARE(a->y, dy);
    QCOMPARE(b->x, 200 + dx);
    QCOMPARE(b->y, 100 + dy);
    QCOMPARE(still->x, 300);
    // The ends of the relationship go along with their tables.
    QCOMPARE(rel->fromPoint, (Point{relFrom.x + dx, relFrom.y + dy}));
    QVERIFY(h.doc.IsModified());
}

void ViewCommandsTest::arrowsWithNothingSelected() {
    ViewHarness h;
    DimensionTable* a = h.AddDimension("a", 10, 10);
    h.doc.SetModifiedFlag(false);
    // The painting comes even though nothing moved. Only the modified flag tells an empty move
    // from a real one.
    QVERIFY(Repainted(h, cmd::MoveRight));
    QCOMPARE(a->x, 10);
    QVERIFY(!h.doc.IsModified());
}

void ViewCommandsTest::selectAllKeepsModified() {
    ViewHarness h;
    h.AddDimension("a", 10, 10);
    h.AddLabel(200, 10, 50, 50);
    h.doc.SetModifiedFlag(false);
    QVERIFY(Repainted(h, cmd::SelectAll));
    QCOMPARE(h.Selected().size(), size_t(2));
    // Selection is not part of what is saved, so changing it must not make the document look
    // edited.
    QVERIFY(!h.doc.IsModified());
}

void ViewCommandsTest::deleteAnsweredNo() {
    ViewHarness h;
    DimensionTable* a = h.AddDimension("a", 10, 10);
    FactTable* b = h.AddFact("b", 200, 10);
    h.Join(*a, *b);
    a->selected = true;
    h.doc.SetModifiedFlag(false);
    // Answers the view's questions with no and records their texts. It has to exist before the
    // command runs.
    BoxAnswers answers(false);
    QVERIFY(!Repainted(h, cmd::EditDelete));
    QCOMPARE(answers.questions,
             std::vector<std::string>{"Are you sure you want to delete the selected items?"});
    // Two tables and their relationship, all still there.
    QCOMPARE(h.doc.ItemCount(), size_t(3));
    QVERIFY(a->selected);
    QVERIFY(!b->selected);
    QVERIFY(!h.doc.IsModified());
}

void ViewCommandsTest::deleteAnsweredYes() {
    ViewHarness h;
    BoxAnswers answers(true);
    // Nothing selected: still asked, nothing deleted, still the second painting.
    DimensionTable* a = h.AddDimension("a", 10, 10);
    FactTable* b = h.AddFact("b", 200, 10);
    h.Join(*a, *b);
    h.doc.SetModifiedFlag(false);
    // Called directly, not through Repainted, because the painting is not what is checked in this
    // part.
    QVERIFY(h.view->HandleCommand(cmd::EditDelete));
    QCOMPARE(answers.questions.size(), size_t(1));
    QCOMPARE(h.doc.ItemCount(), size_t(3));
    QVERIFY(!h.doc.IsModified());
    h.Drain();

    // Select All and Delete: the relationship goes with its tables.
    QVERIFY(h.view->HandleCommand(cmd::SelectAll));
    // There is no drain after Select All. If its painting is still pending, Qt merges it with the
    // one for the delete, which is why exactly one more is expected below.
    const uint64_t before = h.view->PaintCount();
    QVERIFY(h.view->HandleCommand(cmd::EditDelete));
    QCOMPARE(answers.questions.size(), size_t(2));
    QCOMPARE(h.doc.ItemCount(), size_t(0));
    QVERIFY(h.doc.IsModified());
    h.Drain();
    QCOMPARE(h.view->PaintCount(), before + 1);
}

void ViewCommandsTest::deleteDropsHeldReferences() {
    ViewHarness h;
    BoxAnswers answers(true);
    DimensionTable* a = h.AddDimension("a", 10, 10);
    FactTable* b = h.AddFact("b", 200, 10);
    DimensionTable* kept = h.AddDimension("kept", 10, 200);
    Relationship* rel = h.Join(*a, *b);
    VorlanView& v = *h.view;
    // A gesture still holds items when the Delete key arrives mid-drag.
    v.dragRelationship = rel->Handle();
    v.dragPart = RelationshipPart::Middle;
    v.connectSource = a->Handle();
    v.connecting = true;
    v.contextItem = b->Handle();
    const ItemHandle bHandle = b->Handle();
    // Only a is selected. The relationship hangs on it and goes too, so the drag reference must be
    // dropped although its item was never selected.
    a->selected = true;
    QVERIFY(v.HandleCommand(cmd::EditDelete));
    // Handle 0 stands for no item. The dragged part and the connecting flag have to be reset along
    // with the handles they belong to.
    QCOMPARE(v.dragRelationship, ItemHandle(0));
    QCOMPARE(v.dragPart, RelationshipPart::None);
    QCOMPARE(v.connectSource, ItemHandle(0));
    QVERIFY(!v.connecting);
    // b was not deleted, so the context item stays.
    QCOMPARE(v.contextItem, bHandle);

    // References to surviving items are left alone.
    v.contextItem = kept->Handle();
    b->selected = true;
    QVERIFY(v.HandleCommand(cmd::EditDelete));
    QCOMPARE(v.contextItem, kept->Handle());
    // Of four items the first delete took a and the relationship, the second took b, which leaves
    // kept.
    QCOMPARE(h.doc.ItemCount(), size_t(1));
}

void ViewCommandsTest::modeCommandsAreShared() {
    ViewHarness h;
    // Built on the same document and the same application state. The canvas mode lives in that
    // state, so a command to either view changes it for both.
    VorlanView other(h.doc, h.app);
    int buttonUpdates = 0;
    h.app.updateModeButtons = [&] { ++buttonUpdates; };
    VorlanView& v = *h.view;
    v.rubberBanding = true;
    v.rubberBandAnchor = Point{1, 2};
    // Changing the mode alters nothing that is drawn, so no painting may follow.
    QVERIFY(!Repainted(h, cmd::ConnectMode));
    QCOMPARE(h.app.canvasMode, CanvasMode::Connect);
    QCOMPARE(buttonUpdates, 1);
    // A gesture under way carries on under the new mode.
    QVERIFY(v.rubberBanding);
    QCOMPARE(v.rubberBandAnchor, (Point{1, 2}));
    QVERIFY(other.HandleCommand(cmd::SelectMode));
    QCOMPARE(h.app.canvasMode, CanvasMode::Select);
    QCOMPARE(buttonUpdates, 2);

    // Without a main frame to tell, the mode still changes.
    h.app.updateModeButtons = nullptr;
    QVERIFY(v.HandleCommand(cmd::ConnectMode));
    QCOMPARE(h.app.canvasMode, CanvasMode::Connect);
}

void ViewCommandsTest::fitToPageToggles() {
    ViewHarness h;
    h.doc.SetModifiedFlag(false);
    QVERIFY(!Repainted(h, cmd::FitToPage));
    // The setting is kept in the application state, not in the document, so toggling it neither
    // repaints nor marks the document modified.
    QVERIFY(h.app.fitPage);
    QVERIFY(!Repainted(h, cmd::FitToPage));
    QVERIFY(!h.app.fitPage);
    QVERIFY(!h.doc.IsModified());
}

void ViewCommandsTest::restackContextItem() {
    ViewHarness h;
    DimensionTable* a = h.AddDimension("a", 10, 10);
    DimensionTable* b = h.AddDimension("b", 20, 20);
    FactTable* c = h.AddFact("c", 30, 30);
    // Index 0 is the front, and c starts at the back of the three.
    QCOMPARE(h.doc.IndexOf(c), int64_t(2));
    h.doc.SetModifiedFlag(false);
    h.view->contextItem = c->Handle();
    QVERIFY(Repainted(h, cmd::BringToFront));
    QCOMPARE(h.doc.IndexOf(c), int64_t(0));
    QVERIFY(h.doc.IsModified());
    h.doc.SetModifiedFlag(false);
    h.view->contextItem = a->Handle();
    QVERIFY(Repainted(h, cmd::SendToBack));
    // With c already in front, sending a behind b gives the order c, b, a.
    QCOMPARE(h.doc.IndexOf(a), int64_t(2));
    QCOMPARE(h.doc.IndexOf(b), int64_t(1));
    QVERIFY(h.doc.IsModified());

    // No context item: nothing moves, but the view still repaints.
    h.doc.SetModifiedFlag(false);
    h.view->contextItem = 0;
    QVERIFY(Repainted(h, cmd::BringToFront));
    QCOMPARE(h.doc.IndexOf(c), int64_t(0));
    QVERIFY(!h.doc.IsModified());
}

void ViewCommandsTest::restackGoneContextItem() {
    ViewHarness h;
    DimensionTable* a = h.AddDimension("a", 10, 10);
    h.AddDimension("b", 20, 20);
    h.view->contextItem = a->Handle();
    // Deleted behind the view's back, e.g. by a dialog: the pointer is stale.
    h.doc.DeleteItemById(a->id);
    // Cleared after the deletion, so the check at the end covers only the two restack commands.
    h.doc.SetModifiedFlag(false);
    QVERIFY(h.view->HandleCommand(cmd::BringToFront));
    QVERIFY(h.view->HandleCommand(cmd::SendToBack));
    // Both commands count as handled, and afterwards the view holds no item instead of a dead
    // handle.
    QCOMPARE(h.view->contextItem, ItemHandle(0));
    QCOMPARE(h.doc.ItemCount(), size_t(1));
    QVERIFY(!h.doc.IsModified());
}

void ViewCommandsTest::insertCommandsRunEditor() {
    ViewHarness h;
    VorlanView& v = *h.view;
    struct Case {
        int command;
        const char* dialog;
    };
    const Case cases[] = {{cmd::InsertFacts, "facts"},
                          {cmd::InsertDimensions, "dimensions"},
                          {cmd::InsertRelationships, "relationships"},
                          {cmd::InsertLabels, "labels"}};
    VorlanView* seen = nullptr;
    // Plays the part of the dialog: it notes which view opened it and adds one fact, so four
    // commands make four items.
    h.editor.onEdit = [&](VorlanView& view) {
        seen = &view;
        h.AddFact("made", 10, 10);
    };
    size_t n = 0;
    for (const Case& c : cases) {
        // Each round starts with no painting pending, as exactly one is expected from each
        // command.
        h.Drain();
        const uint64_t before = v.PaintCount();
        QVERIFY(v.HandleCommand(c.command));
        ++n;
        QCOMPARE(h.editor.calls.size(), n);
        QCOMPARE(h.editor.calls.back(), std::string(c.dialog));
        // A menu command starts from no particular item, so the editor is given a null one.
        QCOMPARE(h.editor.firsts.back(), nullptr);
        QCOMPARE(seen, &v);
        h.Drain();
        QCOMPARE(v.PaintCount(), before + 1);
    }
    QCOMPARE(h.doc.ItemCount(), size_t(4));

    // Without an editor the commands are still the view's, and do nothing.
    v.SetItemEditor(nullptr);
    h.Drain();
    const uint64_t before = v.PaintCount();
    QVERIFY(v.HandleCommand(cmd::InsertFacts));
    QCOMPARE(h.editor.calls.size(), n);
    h.Drain();
    QCOMPARE(v.PaintCount(), before);
}

void ViewCommandsTest::copyDiagramKeepsSelection() {
    ViewHarness h;
    DimensionTable* a = h.AddDimension("a", 10, 10);
    FactTable* b = h.AddFact("b", 200, 10);
    h.Join(*a, *b);
    h.AddLabel(10, 200, 60, 40);
    b->selected = true;
    h.doc.SetModifiedFlag(false);
    // Leftovers from an earlier test or another program would otherwise satisfy the format check
    // below.
    QGuiApplication::clipboard()->clear();
    QVERIFY(Repainted(h, cmd::CopyDiagram));
    // The command copies everything, yet exactly b must be selected afterwards, as before.
    QCOMPARE(h.Selected(), std::vector<DiagramItem*>{b});
    QVERIFY(!h.doc.IsModified());
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data != nullptr && !data->formats().isEmpty());

    // The whole diagram went: a paste into an empty document brings all four items back.
    VorlanDoc other;
    AppState app;
    // The second state only borrows the harness's resources, so the harness has to outlive
    // otherView.
    app.resources = h.resources.get();
    VorlanView otherView(other, app);
    QVERIFY(otherView.HandleCommand(cmd::EditPaste));
    // Two tables, the relationship and the label, although only b was selected when copying.
    QCOMPARE(other.ItemCount(), size_t(4));
    QCOMPARE(other.GetRelationships().size(), size_t(1));
}

void ViewCommandsTest::cutAndPaste() {
    ViewHarness h;
    DimensionTable* a = h.AddDimension("a", 10, 10);
    h.AddFact("b", 200, 10);
    a->selected = true;
    h.doc.SetModifiedFlag(false);
    QVERIFY(h.view->HandleCommand(cmd::EditCut));
    QCOMPARE(h.doc.ItemCount(), size_t(1));
    QVERIFY(h.doc.IsModified());
    h.Drain();

    h.doc.SetModifiedFlag(false);
    QVERIFY(h.view->HandleCommand(cmd::EditPaste));
    QCOMPARE(h.doc.ItemCount(), size_t(2));
    // One fact was left after the cut, so the pasted item must be the dimension.
    QCOMPARE(h.doc.GetDimensions().size(), size_t(1));
    QVERIFY(h.doc.IsModified());

    // Copy with nothing selected still counts as handled and changes nothing here.
    h.doc.SelectAll(false);
    h.doc.SetModifiedFlag(false);
    QVERIFY(h.view->HandleCommand(cmd::EditCopy));
    QCOMPARE(h.doc.ItemCount(), size_t(2));
    QVERIFY(!h.doc.IsModified());
}

// Two windows of one document share its history: a Delete in one is undone from the other,
// and both show the item again.
void ViewCommandsTest::undoInOneViewShowsInTheOther() {
    ViewHarness h;
    BoxAnswers answers(true);
    VorlanView other(h.doc, h.app);
    // A hidden widget gets no paint events, so the second window must be shown for its paintings
    // to be counted.
    other.resize(400, 300);
    other.show();
    DimensionTable* a = h.AddDimension("a", 10, 10);
    FactTable* b = h.AddFact("b", 200, 10);
    h.Join(*a, *b);
    h.Drain();
    a->selected = true;
    const ItemHandle handle = a->Handle();
    other.contextItem = handle;
    QVERIFY(h.view->HandleCommand(cmd::EditDelete));
    // The relationship goes with a, so three items become one. The undo brings both back.
    QCOMPARE(h.doc.ItemCount(), size_t(1));
    QCOMPARE(other.contextItem, ItemHandle(0));  // the other view let go of the deleted item
    h.Drain();
    const uint64_t otherBefore = other.PaintCount();
    QVERIFY(other.HandleCommand(cmd::EditUndo));
    QCOMPARE(h.doc.ItemCount(), size_t(3));
    QVERIFY(h.doc.IsAlive(handle));
    // The old pointer is read on purpose: undo has to bring back the same object under the same
    // handle, still selected, not a copy.
    QVERIFY(a->selected);
    h.Drain();
    QVERIFY(other.PaintCount() > otherBefore);
    QVERIFY(h.view->HandleCommand(cmd::EditRedo));
    QCOMPARE(h.doc.ItemCount(), size_t(1));
    QVERIFY(!h.doc.IsAlive(handle));
}

// Convert to Fact Table asks first when the dimension has a key; the way back asks nothing.
void ViewCommandsTest::convertingAsksBeforeTheKeyGoes() {
    ViewHarness h;
    DimensionTable* dim = h.AddDimension("Customer", 10, 10);
    dim->AddAttributeNamed("CustomerKey");
    // The key points at an attribute the table itself owns, so it is valid only while that
    // attribute is there.
    dim->primaryKey = dim->attributes.front().get();
    h.view->contextItem = dim->Handle();
    {
        // Each block has its own answers, so the questions counted are those of one command.
        BoxAnswers no(false);
        QVERIFY(h.view->HandleCommand(cmd::ConvertToFact));
        QCOMPARE(no.questions.size(), size_t(1));
        QCOMPARE(h.doc.GetFacts().size(), size_t(0));
    }
    {
        BoxAnswers yes(true);
        QVERIFY(h.view->HandleCommand(cmd::ConvertToFact));
        QCOMPARE(h.doc.GetFacts().size(), size_t(1));
    }
    DiagramItem* fact = h.doc.GetFacts().front();
    // The context item moves on to the new table, which is why the conversion back needs no new
    // set-up.
    QCOMPARE(h.view->contextItem, fact->Handle());
    QCOMPARE(static_cast<Table*>(fact)->name, std::string("Customer"));
    {
        BoxAnswers none(true);
        QVERIFY(h.view->HandleCommand(cmd::ConvertToDimension));
        // A yes stood ready, so only the empty list shows that nothing was asked.
        QVERIFY(none.questions.empty());
        QCOMPARE(h.doc.GetDimensions().size(), size_t(1));
    }
    // Each conversion is one step.
    h.doc.Undo();
    h.doc.Undo();
    QCOMPARE(h.doc.GetDimensions().front(), static_cast<DiagramItem*>(dim));
    QVERIFY(dim->primaryKey != nullptr);
}

QTEST_MAIN(ViewCommandsTest)
#include "view_commands_qtest.moc"
