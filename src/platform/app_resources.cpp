/*
 * Gathers what the canvas needs from the platform: cursors, the shared fonts and pens, and the
 * context menu of an item. CreateResources fills one AppResources in a single pass and hands
 * ownership to its caller. No slot is connected to the menu's actions here; each one carries just
 * a command number as its data.
 */
#include "platform/app_resources.h"

#include <QAction>
#include <QMenu>

#include "platform/cursors.h"

namespace vorlan {

namespace {

// Kept here rather than taken from the canvas layer, which sits above this one.
constexpr int BringToFrontCommand = 32788;
constexpr int SendToBackCommand = 32789;
constexpr int ConvertToFactCommand = 32812;
constexpr int ConvertToDimensionCommand = 32813;

// The menu has no parent widget, so the returned pointer is its sole owner; the actions belong to
// the menu and go with it.
std::unique_ptr<QMenu> CreateItemContextMenu() {
    auto menu = std::make_unique<QMenu>();
    QAction* front = menu->addAction(QObject::tr("Bring to Front"));
    front->setData(BringToFrontCommand);
    front->setStatusTip(QObject::tr("Bring object to foreground"));
    QAction* back = menu->addAction(QObject::tr("Send to Back"));
    back->setData(SendToBackCommand);
    back->setStatusTip(QObject::tr("Send object to background"));
    // Shown for the kind of table they apply to only.
    QAction* toFact = menu->addAction(QObject::tr("Convert to &Fact Table"));
    toFact->setData(ConvertToFactCommand);
    toFact->setStatusTip(QObject::tr("Make this dimension table a fact table"));
    QAction* toDimension = menu->addAction(QObject::tr("Convert to &Dimension Table"));
    toDimension->setData(ConvertToDimensionCommand);
    toDimension->setStatusTip(QObject::tr("Make this fact table a dimension table"));
    return menu;
}

}  // namespace

// Defined here, where QMenu is a complete type: the header only declares it, and deleting the
// unique_ptr's menu needs the full class.
AppResources::AppResources() = default;
AppResources::~AppResources() = default;

// Needs a running QApplication, since it creates a widget and cursors.
std::unique_ptr<AppResources> CreateResources() {
    auto resources = std::make_unique<AppResources>();
    resources->ArrowCursor = QCursor(Qt::ArrowCursor);
    resources->MoveCursor = QCursor(Qt::SizeAllCursor);
    resources->SizeNSCursor = QCursor(Qt::SizeVerCursor);
    resources->SizeWECursor = QCursor(Qt::SizeHorCursor);
    // Qt names diagonals by slash direction: BDiag is "/", FDiag is "\".
    resources->SizeNESWCursor = QCursor(Qt::SizeBDiagCursor);
    resources->SizeNWSECursor = QCursor(Qt::SizeFDiagCursor);
    resources->ConnectCursor = MakeConnectCursor();
    resources->ConnectHitCursor = MakeConnectHitCursor();
    resources->draw = CreateDrawResources();
    resources->ItemContextMenu = CreateItemContextMenu();
    return resources;
}

}  // namespace vorlan
