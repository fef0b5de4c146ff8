#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <string>
#include <vector>

class QMenu;

namespace vorlan {

class VorlanDoc;

// Starts every test from an empty per-user profile in Qt's test location.
void ResetTestProfile();

// The items of a popup as "text|shortcut", separators as "-"; hidden items are left out.
QStringList DescribeMenu(const QMenu* menu);

// Answers every message box and records its text.
struct MessageRecorder {
    MessageRecorder();
    ~MessageRecorder();
    std::vector<std::string> texts;
};

// Closes whatever modal window opens while it lives (a print dialog, a file dialog...).
class ModalCloser {
  public:
    ModalCloser();
    int closed = 0;

  private:
    QTimer timer_;
};

// Writes bytes to a file, for broken or foreign inputs.
void WriteFile(const QString& path, const std::string& bytes);

}  // namespace vorlan
