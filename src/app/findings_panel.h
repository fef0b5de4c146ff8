#pragma once

#include <QDockWidget>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

#include "model/geometry.h"
#include "sql/findings.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace vorlan {

class ChildFrame;
class VorlanDoc;
class VorlanView;

// Scrolls the view the least that brings the canvas rect well into sight, anywhere in the
// diagram's reach; a rect already in sight stays where it is.
void ScrollToShow(VorlanView& view, const Rect& canvasRect);

// The model check's findings for the active document, docked under the canvas. It listens to
// the active document and checks again a moment after it changed (once a drag or a dialog
// visit is over, not at every step of it), and not at all while nothing changes or while it
// is hidden; a double-click selects the item a finding names and scrolls it into view.
class FindingsPanel : public QDockWidget {
    Q_OBJECT
  public:
    // `active` names the document window to check, or none.
    FindingsPanel(std::function<ChildFrame*()> active, QWidget* parent = nullptr);
    ~FindingsPanel() override;

    // Checks the active document now.
    void Refresh();
    // The active document window may have changed: listen to the new one.
    void FollowActive();
    QTreeWidget* List() const { return list_; }
    const Findings& Current() const { return findings_; }
    // Selects the item of the finding in row `row` and brings it into view.
    void GoTo(int row);
    // How many times the check ran.
    int Checks() const { return checks_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void Fill();
    void Listen(ChildFrame* child);
    void Unlisten();
    // Whether the document listened to still holds the panel's listener.
    bool Listening() const { return listened_ != nullptr && listenedAlive_ && *listenedAlive_; }
    void OnDocumentChanged();

    QTreeWidget* list_ = nullptr;
    std::function<ChildFrame*()> active_;
    QPointer<ChildFrame> child_;  // the document the findings are of
    Findings findings_;
    // The document listened to, with its token; `listenedAlive_` turns false when the
    // document drops the listener, also when it dies before the panel.
    VorlanDoc* listened_ = nullptr;
    int token_ = 0;
    std::shared_ptr<bool> listenedAlive_;
    // Set by a change not yet checked.
    bool stale_ = true;
    int checks_ = 0;
    qint64 lastCheckMs_ = 0;
    QTimer refresh_;
};

}  // namespace vorlan
