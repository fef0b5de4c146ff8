#include "platform/message_box.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/text_codec.h"

namespace vorlan {

namespace {

MessageBoxHandler& Handler() {
    static MessageBoxHandler handler;
    return handler;
}

QWidget* DefaultParent(QWidget* parent) {
    return parent != nullptr ? parent : QApplication::activeWindow();
}

}  // namespace

void SetMessageBoxHandler(MessageBoxHandler handler) {
    Handler() = std::move(handler);
}

bool AskYesNo(const std::string& text, QWidget* parent) {
    if (Handler()) {
        return Handler()(text, true);
    }
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Vorlan"), FromLocal(text),
                    QMessageBox::Yes | QMessageBox::No, DefaultParent(parent));
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void ShowMessage(const std::string& text, MessageIcon icon, QWidget* parent) {
    if (Handler()) {
        Handler()(text, false);
        return;
    }
    const QMessageBox::Icon qtIcon = icon == MessageIcon::Information ? QMessageBox::Information
                                     : icon == MessageIcon::Critical  ? QMessageBox::Critical
                                                                      : QMessageBox::Warning;
    QMessageBox box(qtIcon, QStringLiteral("Vorlan"), FromLocal(text), QMessageBox::Ok,
                    DefaultParent(parent));
    box.exec();
}

}  // namespace vorlan
