/*
 * Shows the application's questions and messages as modal boxes, or passes them to an installed
 * handler. AskYesNo and ShowMessage check the handler first, so with one set no widget is created;
 * otherwise they build a box, widen its label through KeepMessageLines and block in exec until it
 * is closed.
 */
#include "platform/message_box.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>
#include <algorithm>

#include "platform/text_codec.h"

namespace vorlan {

namespace {

// A function-local static is constructed on first use, so it is ready however early a handler is
// set.
MessageBoxHandler& Handler() {
    static MessageBoxHandler handler;
    return handler;
}

QWidget* DefaultParent(QWidget* parent) {
    return parent != nullptr ? parent : QApplication::activeWindow();
}

}  // namespace

void KeepMessageLines(QMessageBox& box) {
    // This is the object name Qt itself gives the text label; if it is not found, the box keeps
    // Qt's own wrapping.
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (label == nullptr) {
        return;
    }
    const QFontMetrics metrics(label->font());
    int widest = 0;
    for (const QString& line : box.text().split(QLatin1Char('\n'))) {
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    const QScreen* screen =
        box.screen() != nullptr ? box.screen() : QGuiApplication::primaryScreen();
    const int screenWidth = screen != nullptr ? screen->availableGeometry().width() : 800;
    // The toolkit never makes the box wider than the screen less a margin (1000 pixels at most
    // on a large screen); a label wider than what is left of that beside the icon is cut off.
    const int boxLimit = screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000);
    int beside = 2 * metrics.averageCharWidth();
    if (const QLayout* layout = box.layout()) {
        const QMargins margins = layout->contentsMargins();
        // A layout's spacing can be -1, which must not reduce the sum.
        beside += margins.left() + margins.right() + std::max(layout->spacing(), 0);
    }
    if (const auto* icon = box.findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"))) {
        beside += icon->sizeHint().width();
    }
    // With 100 pixels beside the text, a 1920-pixel screen gives min(1440, 1000 - 100) = 900, and
    // a 1280-pixel one min(960, 800 - 100) = 700.
    const int limit = std::min(screenWidth * 3 / 4, boxLimit - beside);
    // A little beyond the text itself: the label's own margins and rounding.
    label->setMinimumWidth(std::max(0, std::min(widest + 2 * metrics.averageCharWidth(), limit)));
}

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
    // Escape or closing the window therefore answers No, although Enter answers Yes.
    box.setEscapeButton(QMessageBox::No);
    // Comes after the text is set, which it measures, and before exec lays the box out.
    KeepMessageLines(box);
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
    KeepMessageLines(box);
    box.exec();
}

}  // namespace vorlan
