#pragma once

#include <QDockWidget>
#include <QPointer>
#include <QTimer>
#include <functional>

#include "model/geometry.h"
#include "sql/findings.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace vorlan {

class ChildFrame;
class VorlanView;

// Scrolls the view so that canvas point `at` shows near the window's top-left corner.
void ScrollToShow(VorlanView& view, Point at);

// The model check's findings for the active document, docked under the canvas. It checks
// again while it is shown, so that it follows every change however it was made and whichever
// document is active; a double-click selects the item a finding names and scrolls it into
// view.
class FindingsPanel : public QDockWidget {
    Q_OBJECT
  public:
    // `active` names the document window to check, or none.
    FindingsPanel(std::function<ChildFrame*()> active, QWidget* parent = nullptr);

    // Checks the active document now.
    void Refresh();
    QTreeWidget* List() const { return list_; }
    const Findings& Current() const { return findings_; }
    // Selects the item of the finding in row `row` and brings it into view.
    void GoTo(int row);

  private:
    void Fill();

    QTreeWidget* list_ = nullptr;
    std::function<ChildFrame*()> active_;
    QPointer<ChildFrame> child_;  // the document the findings are of
    Findings findings_;
    QTimer refresh_;
};

}  // namespace vorlan
