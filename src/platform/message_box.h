#pragma once

#include <functional>
#include <string>

class QMessageBox;
class QWidget;

namespace vorlan {

enum class MessageIcon { Information, Warning, Critical };

// Yes/No question with caption "Vorlan", the warning icon and Yes as the default button.
// True only for Yes; a box that cannot be shown counts as No.
bool AskYesNo(const std::string& text, QWidget* parent = nullptr);

// A message with an OK button and the application title as caption.
void ShowMessage(const std::string& text, MessageIcon icon = MessageIcon::Warning,
                 QWidget* parent = nullptr);

// Widens the box so that lines the text breaks itself are not wrapped again, as long as they
// fit in most of the screen's width (the toolkit wraps past half of it), and never beyond the
// width the toolkit allows the box: longer lines wrap, and no text is cut off.
void KeepMessageLines(QMessageBox& box);

// Tests answer the boxes instead of a user: the handler gets the text and returns true for
// Yes (ignored for plain messages). An empty handler restores the real boxes.
using MessageBoxHandler = std::function<bool(const std::string& text, bool question)>;
void SetMessageBoxHandler(MessageBoxHandler handler);

}  // namespace vorlan
