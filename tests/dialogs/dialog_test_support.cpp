/*
 * Helpers shared by the dialog tests: a recorder that takes over the message box handler for as
 * long as it lives, and functions that show a dialog, click a list row and read list texts back.
 */
#include "dialog_test_support.h"

#include <QTest>

#include "platform/message_box.h"

namespace vorlan {

MessageRecorder::MessageRecorder() {
    SetMessageBoxHandler([this](const std::string& text, bool question) {
        (question ? questions : messages).push_back(text);
        return answer;
    });
}

MessageRecorder::~MessageRecorder() {
    // The handler holds a pointer to this recorder, so it has to be taken out before the recorder
    // is gone.
    SetMessageBoxHandler({});
}

bool ShowDialog(QDialog& dialog) {
    dialog.show();
    return QTest::qWaitForWindowExposed(&dialog);
}

void ClickRow(QListWidget* list, int row) {
    QListWidgetItem* entry = list->item(row);
    list->scrollToItem(entry);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(entry).center());
}

QStringList Texts(const QListWidget* list) {
    QStringList texts;
    for (int row = 0; row < list->count(); ++row) {
        texts << list->item(row)->text();
    }
    return texts;
}

QString SelectedText(const QListWidget* list) {
    const QList<QListWidgetItem*> chosen = list->selectedItems();
    return chosen.isEmpty() ? QString() : chosen.first()->text();
}

}  // namespace vorlan
