/*
 * Helpers shared by the app tests: a profile reset, a file writer, a text form of menus and two
 * objects that deal with modal windows. The recorder takes over the process's message box handler
 * while it lives, and the closer polls on a timer, so neither kind of window leaves a test waiting
 * for a user.
 */
#include "app_test_support.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>
#include <QStandardPaths>
#include <QWidget>

#include "platform/message_box.h"

namespace vorlan {

void ResetTestProfile() {
    // Test mode and both names must be set before the QSettings below is built, since it picks its
    // file from them.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("Pellumo"));
    QCoreApplication::setApplicationName(QStringLiteral("Vorlan"));
    QSettings profile;
    const QString file = profile.fileName();
    QFile::remove(file);
    QDir(file).removeRecursively();  // a test may have put a folder in its place
    profile.clear();
    profile.sync();
}

QStringList DescribeMenu(const QMenu* menu) {
    QStringList items;
    for (const QAction* action : menu->actions()) {
        if (!action->isVisible()) {
            continue;
        }
        if (action->isSeparator()) {
            items << QStringLiteral("-");
        } else {
            items << action->text() + QLatin1Char('|') +
                         action->shortcut().toString(QKeySequence::PortableText);
        }
    }
    return items;
}

MessageRecorder::MessageRecorder() {
    SetMessageBoxHandler([this](const std::string& text, bool) {
        texts.push_back(text);
        return true;
    });
}

// The handler holds this recorder's address, so it must not outlive it.
MessageRecorder::~MessageRecorder() {
    SetMessageBoxHandler(nullptr);
}

ModalCloser::ModalCloser() {
    // The timer also fires inside a modal dialog's own event loop, where the test itself is
    // blocked.
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close();
            ++closed;
        }
    });
    timer_.start();
}

void WriteFile(const QString& path, const std::string& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
}

}  // namespace vorlan
