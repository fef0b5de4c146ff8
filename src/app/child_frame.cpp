/*
 * Joins a document, its view and an MDI window, and controls the order in which they go away.
 * Changes in the document reach the window through a callback, and events of the view through an
 * event filter. A close asks queryClose first, then the base class, and only an accepted close
 * sets closed_ and emits frameClosed; Qt deletes the window afterwards.
 */
#include "app/child_frame.h"

#include <QCloseEvent>
#include <QIcon>
#include <QMdiArea>
#include <QMenu>
#include <QWindowStateChangeEvent>

#include "app/view_accessibility.h"
#include "canvas/vorlan_view.h"
#include "model/vorlan_doc.h"

namespace vorlan {

ChildFrame::ChildFrame(std::unique_ptr<VorlanDoc> document, AppState& app, QWidget* parent)
    : QMdiSubWindow(parent), document_(std::move(document)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(QIcon(QStringLiteral(":/vorlan/icons/document.svg")));
    view_ = new VorlanView(*document_, app, this);
    setWidget(view_);
    view_->installEventFilter(this);
    document_->onModifiedChanged = [this](bool modified) {
        setWindowModified(modified);
        emit modifiedChanged(modified);
    };
    // The callback reports later changes only, so a document that arrives already modified is
    // picked up here.
    setWindowModified(document_->IsModified());
    // File > Close carries Ctrl+W; the window menu's own Close having it too would leave the
    // key ambiguous, and then neither runs.
    if (QMenu* menu = systemMenu()) {
        const QKeySequence closeKey(Qt::CTRL | Qt::Key_W);
        for (QAction* action : menu->actions()) {
            QList<QKeySequence> keys = action->shortcuts();
            if (keys.removeAll(closeKey) > 0) {
                action->setShortcuts(keys);
            }
        }
    }
}

bool ChildFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ && (event->type() == QEvent::Paint || event->type() == QEvent::FocusIn ||
                             event->type() == QEvent::FocusOut)) {
        // The event is only observed: it goes on to the base class, and the view still handles it.
        ReportViewSelection(view_);
    }
    return QMdiSubWindow::eventFilter(watched, event);
}

ChildFrame::~ChildFrame() {
    // The view refers to the document: it must go first.
    document_->onModifiedChanged = nullptr;
    view_->removeEventFilter(this);
    // Left to Qt, the view would be deleted by the base destructor, after document_ is already
    // gone.
    delete view_;
}

void ChildFrame::SetPathName(const QString& path, bool needsNameOnSave) {
    path_ = path;
    nameOnSave_ = needsNameOnSave;
}

void ChildFrame::SetTitle(const QString& title) {
    title_ = title;
    // Qt puts its modified mark where "[*]" stands; setWindowModified relies on it.
    setWindowTitle(title + QStringLiteral("[*]"));
}

QSize ChildFrame::sizeHint() const {
    const QMdiArea* area = mdiArea();
    if (area == nullptr) {
        return QMdiSubWindow::sizeHint();
    }
    // Multiplying first keeps 2 / 3 from becoming an integer 0: a viewport of 1200 x 900 gives 800
    // x 600.
    return (area->viewport()->size() * 2 / 3).expandedTo(minimumSizeHint());
}

void ChildFrame::ActivateFrame() {
    showMaximized();
    if (mdiArea() != nullptr) {
        mdiArea()->setActiveSubWindow(this);
    }
    if (view_ != nullptr) {
        view_->setFocus();
    }
}

void ChildFrame::closeEvent(QCloseEvent* event) {
    if (queryClose && !queryClose(*this)) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
    if (event->isAccepted()) {
        closed_ = true;
        emit frameClosed(this);
    }
}

void ChildFrame::showEvent(QShowEvent* event) {
    QMdiSubWindow::showEvent(event);
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized))) {
        hadNormalSize_ = true;
    }
}

void ChildFrame::changeEvent(QEvent* event) {
    // Read before the base class runs, since a showEvent during its handling could set the flag
    // and hide that this is the first restore.
    const bool hadNormalSize = hadNormalSize_;
    QMdiSubWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || hadNormalSize) {
        return;
    }
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    const Qt::WindowStates sized = Qt::WindowMaximized | Qt::WindowMinimized;
    // A window maximised before the main window was first shown never got a normal size from
    // the area; restored, it would be a bare title bar.
    if (!change->isOverride() && (change->oldState() & sized) && !(windowState() & sized) &&
        isVisible()) {
        resize(sizeHint());
        hadNormalSize_ = true;
    }
}

}  // namespace vorlan
