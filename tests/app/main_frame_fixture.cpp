/*
 * Runs a whole VorlanApp for each test, with file dialogs, the save question, the item dialogs and
 * the help replaced by answers or records. Start comes first: NewDocument goes through app_ and
 * Area through frame_, which it sets. Stop undoes it. The free functions look at the menu bar and
 * popups of a running frame.
 */
#include "main_frame_fixture.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "app/child_frame.h"
#include "app/help.h"
#include "app/main_frame.h"
#include "app/vorlan_app.h"
#include "canvas/command_ids.h"

namespace vorlan {

void FakeEditor::EditFacts(VorlanView&, FactTable*) {
    opened.push_back(cmd::InsertFacts);
}
void FakeEditor::EditDimensions(VorlanView&, DimensionTable*) {
    opened.push_back(cmd::InsertDimensions);
}
void FakeEditor::EditRelationships(VorlanView&, Relationship*) {
    opened.push_back(cmd::InsertRelationships);
}
void FakeEditor::EditLabels(VorlanView&, TextLabel*) {
    opened.push_back(cmd::InsertLabels);
}

QStringList MenuTitles(MainFrame& frame) {
    QStringList titles;
    for (QAction* action : frame.menuBar()->actions()) {
        titles << action->text();
    }
    return titles;
}

QMenu* Popup(MainFrame& frame, const QString& title) {
    for (QMenu* menu : frame.CurrentMenus()) {
        if (menu->title() == title) {
            return menu;
        }
    }
    return nullptr;
}

void OpenPopup(QMenu* menu) {
    // Emits the signal without showing the popup, so its handlers run and no menu takes the input.
    QMetaObject::invokeMethod(menu, "aboutToShow");
}

MainFrameFixture::MainFrameFixture() = default;
MainFrameFixture::~MainFrameFixture() = default;

ChildFrame* MainFrameFixture::NewDocument() {
    ChildFrame* child = app_->NewDocument();
    child->View()->SetItemEditor(&editor_);
    QApplication::processEvents();
    return child;
}

void MainFrameFixture::Start(const QStringList& arguments) {
    ResetTestProfile();
    messages_ = std::make_unique<MessageRecorder>();
    app_ = std::make_unique<VorlanApp>();
    app_->chooseOpenPath = [] { return QString(); };
    app_->chooseSavePath = [](const QString&) { return QString(); };
    app_->askSaveChanges = [](const QString&) { return SaveAnswer::No; };
    // One test object serves all its test functions, so the records of the previous one are
    // cleared here.
    helpOpened_ = 0;
    editor_.opened.clear();
    SetHelpOpener([this](const QUrl&) {
        ++helpOpened_;
        return true;
    });
    // A failed check returns from Start alone, before frame_ is assigned.
    QVERIFY(app_->InitInstance(arguments, StartOptions{false, true}));
    frame_ = app_->MainFrameWindow();
    frame_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame_));
}

void MainFrameFixture::Stop() {
    app_.reset();
    messages_.reset();
    // The opener captures this, so it is taken out before the fixture can go away.
    SetHelpOpener(nullptr);
}

QRect MainFrameFixture::Area() const {
    return frame_->MdiArea()->viewport()->rect();
}

}  // namespace vorlan
