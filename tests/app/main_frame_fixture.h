#pragma once

// The main window started as the program starts it, for the tests of its menus, panels and
// document windows.
#include <QRect>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "app_test_support.h"
#include "canvas/vorlan_view.h"

class QMenu;

namespace vorlan {

class ChildFrame;
class MainFrame;
class VorlanApp;

// Records which dialog the view asked for instead of opening it.
struct FakeEditor : ItemEditor {
    std::vector<int> opened;
    void EditFacts(VorlanView&, FactTable*) override;
    void EditDimensions(VorlanView&, DimensionTable*) override;
    void EditRelationships(VorlanView&, Relationship*) override;
    void EditLabels(VorlanView&, TextLabel*) override;
};

// The titles of the menu bar.
QStringList MenuTitles(MainFrame& frame);
// The popup of the menu bar with this title, or null.
QMenu* Popup(MainFrame& frame, const QString& title);
// As the menu bar does before it shows the popup.
void OpenPopup(QMenu* menu);

// A fresh application on an empty profile; dialogs that would ask are answered "no".
class MainFrameFixture {
  protected:
    MainFrameFixture();
    ~MainFrameFixture();

    ChildFrame* NewDocument();
    void Start(const QStringList& arguments);
    void Stop();
    QRect Area() const;

    std::unique_ptr<VorlanApp> app_;
    MainFrame* frame_ = nullptr;
    FakeEditor editor_;
    std::unique_ptr<MessageRecorder> messages_;
    int helpOpened_ = 0;
};

}  // namespace vorlan
