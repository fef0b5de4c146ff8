// The Window menu's list and arrangements, and files dropped on the main window.
#include <QDropEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QUrl>
#include <algorithm>
#include <vector>

#include "app/child_frame.h"
#include "app/main_frame.h"

namespace vorlan {

void MainFrame::FillWindowList(QMenu* popup) {
    for (QAction* action : windowListActions_) {
        popup->removeAction(action);
        delete action;
    }
    windowListActions_.clear();
    const std::vector<ChildFrame*> children = Children();
    if (children.empty()) {
        return;
    }
    windowListActions_ << popup->addSeparator();
    ChildFrame* active = ActiveChild();
    int number = 1;
    for (ChildFrame* child : children) {
        QString title = child->Title();
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        if (child->isWindowModified()) {
            title += QLatin1Char('*');
        }
        QAction* action = popup->addAction(QStringLiteral("&%1 %2").arg(number++).arg(title));
        action->setCheckable(true);
        action->setChecked(child == active);
        action->setStatusTip(tr("Activate this window"));
        connect(action, &QAction::triggered, child, [child] { child->ActivateFrame(); });
        windowListActions_ << action;
    }
}

void MainFrame::CascadeWindows() {
    // Qt's own cascade sizes each window from its hint and offsets it little sideways; the
    // classic one is done here instead. Minimised windows stay where they are.
    ChildFrame* active = ActiveChild();
    std::vector<ChildFrame*> windows;
    for (QMdiSubWindow* window : mdiArea_->subWindowList(QMdiArea::StackingOrder)) {
        auto* child = qobject_cast<ChildFrame*>(window);
        if (child != nullptr && child != active && !child->IsClosed() && child->isVisible() &&
            !child->isMinimized()) {
            windows.push_back(child);
        }
    }
    // The active window comes last: in front, and with every title bar behind it in sight.
    if (active != nullptr && active->isVisible() && !active->isMinimized()) {
        windows.push_back(active);
    }
    if (windows.empty()) {
        return;
    }
    for (ChildFrame* child : windows) {
        if (child->isMaximized()) {
            child->showNormal();
        }
    }

    QWidget* const first = windows.front();
    QStyleOptionTitleBar option;
    option.initFrom(first);
    const int step =
        std::max(1, first->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, first));
    const QRect area = mdiArea_->viewport()->rect();
    // No window gets less than half the area: a longer stack starts again at the corner.
    const int room = std::min(area.width(), area.height()) / 2;
    const int perStack = std::min(static_cast<int>(windows.size()), room / step + 1);
    const int shrink = (perStack - 1) * step;
    const QSize size(area.width() - shrink, area.height() - shrink);
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const int offset = static_cast<int>(i % perStack) * step;
        ChildFrame* child = windows[i];
        const QRect geometry(QPoint(offset, offset), size.expandedTo(child->minimumSizeHint()));
        child->setGeometry(QStyle::visualRect(child->layoutDirection(), area, geometry));
        child->raise();
    }
    // A minimised active window hands the activation to the front of the stack, and the icons
    // of minimised windows stay in sight above it.
    if (active != nullptr && !active->isMinimized()) {
        mdiArea_->setActiveSubWindow(active);
    } else {
        mdiArea_->setActiveSubWindow(windows.back());
    }
    for (QMdiSubWindow* window : mdiArea_->subWindowList(QMdiArea::CreationOrder)) {
        if (window->isMinimized()) {
            window->raise();
        }
    }
}

void MainFrame::ArrangeIcons() {
    // Minimised windows go in a row along the bottom of the client area.
    int x = 0;
    for (ChildFrame* child : Children()) {
        if (child->isMinimized()) {
            const QSize size = child->size();
            child->move(x, mdiArea_->viewport()->height() - size.height());
            x += size.width();
        }
    }
}
namespace {

bool HasLocalFile(const QMimeData* data) {
    if (data->hasUrls()) {
        for (const QUrl& url : data->urls()) {
            if (url.isLocalFile()) {
                return true;
            }
        }
    }
    return false;
}

// Dropped files are opened, never taken: whatever the source proposes, the drop is a copy (or
// a link where the source offers nothing else), so that a source honouring Move cannot delete
// the user's file afterwards. A source offering neither is refused.
bool AcceptAsCopy(QDropEvent* event) {
    const Qt::DropActions offered = event->possibleActions();
    if (!HasLocalFile(event->mimeData()) || !(offered & (Qt::CopyAction | Qt::LinkAction))) {
        event->ignore();
        return false;
    }
    event->setDropAction(offered & Qt::CopyAction ? Qt::CopyAction : Qt::LinkAction);
    event->accept();
    return true;
}

}  // namespace

void MainFrame::dragEnterEvent(QDragEnterEvent* event) {
    AcceptAsCopy(event);
}

void MainFrame::dragMoveEvent(QDragMoveEvent* event) {
    AcceptAsCopy(event);
}

void MainFrame::dropEvent(QDropEvent* event) {
    if (!AcceptAsCopy(event)) {
        return;
    }
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            files << url.toLocalFile();
        }
    }
    activateWindow();
    for (const QString& file : files) {
        if (openDroppedFile) {
            openDroppedFile(file);
        }
    }
}

}  // namespace vorlan
