#pragma once

#include <QDialog>

namespace vorlan {

// "About Pellumo": the application icon, the version and one free line, and OK.
class AboutDialog : public QDialog {
    Q_OBJECT
  public:
    explicit AboutDialog(QWidget* parent = nullptr);
};

}  // namespace vorlan
