#pragma once

#include <QDialog>
#include <QListWidget>
#include <QStringList>
#include <string>
#include <utility>
#include <vector>

#include "model/interfaces.h"

namespace vorlan {

// Stands in for the canvas: the visible part of the canvas is a fixed rectangle.
class FakeView : public ViewPlacement {
  public:
    explicit FakeView(VorlanDoc& document, Rect visible = Rect{0, 0, 800, 600})
        : document_(document), visible_(visible) {}
    VorlanDoc* PlacementDocument() const override { return &document_; }
    Rect VisibleCanvasRect() const override { return visible_; }

  private:
    VorlanDoc& document_;
    Rect visible_;
};

// Answers the message boxes instead of a user and records what they said.
class MessageRecorder {
  public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    bool answer = true;  // for questions
    std::vector<std::string> questions;
    std::vector<std::string> messages;
};

// Shows the dialog without running a modal loop and waits until it is on screen.
bool ShowDialog(QDialog& dialog);
// Clicks an entry the way a user would.
void ClickRow(QListWidget* list, int row);
QStringList Texts(const QListWidget* list);
// The text of the selected entry, or a null string.
QString SelectedText(const QListWidget* list);

}  // namespace vorlan
