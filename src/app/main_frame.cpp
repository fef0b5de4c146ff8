/*
 * The editor's main window: an MDI area for the documents, with menus, a toolbar, a status bar and
 * a findings dock around it. Commands are numbers, and one action per number in actions_ serves
 * menus, toolbar and shortcuts alike. A triggered action goes to OnCommand, which hands it to the
 * frame's own code, the appCommands callback or the active view, and then works out afresh what is
 * enabled. ActiveChild decides which document a command, the title and the zoom pane refer to. The
 * menus must be built before everything else that looks an action up by its number.
 */
#include "app/main_frame.h"

#include <optional>

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <cmath>

#include "app/child_frame.h"
#include "app/findings_panel.h"
#include "app/help.h"
#include "app/import_commands.h"
#include "app/lock_keys.h"
#include "app/menu_keys.h"
#include "app/model_commands.h"
#include "app/themed_icons.h"
#include "canvas/command_ids.h"
#include "canvas/vorlan_view.h"
#include "model/vorlan_doc.h"
#include "platform/app_state.h"
#include "platform/text_codec.h"

namespace vorlan {

namespace {

// Measured before the number is put in front and ampersands are doubled, so the finished menu text
// can be somewhat longer.
constexpr int RecentFileLabelLength = 60;

// The recent files own RecentFileCount consecutive numbers; a number less FileMruFirst is the
// index into recentFiles_.
bool IsRecentFileCommand(int id) {
    return id >= cmd::FileMruFirst && id < cmd::FileMruFirst + RecentFileCount;
}

// Long paths keep their drive or root and the file name, as in the usual recent-file lists.
QString RecentFileLabel(int index, const QString& path) {
    QString shown = QDir::toNativeSeparators(path);
    if (shown.size() > RecentFileLabelLength) {
        const QString name = QFileInfo(path).fileName();
        // The 4 is the room for "..." and the separator: a name of 16 characters leaves 60 - 16 -
        // 4 = 40 for the start of the path. A name longer than 56 leaves 0 and is still shown
        // whole, so the label then exceeds the limit.
        const int keep = std::max(0, RecentFileLabelLength - static_cast<int>(name.size()) - 4);
        shown = shown.left(keep) + QStringLiteral("...") + QDir::separator() + name;
    }
    // Qt takes a single "&" as the mark of a mnemonic. Doubling comes after shortening, so that
    // the cut can't split a pair.
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // The path goes in last: were it first, a "%1" inside it would be replaced by the number.
    return QStringLiteral("&%1 %2").arg(index + 1).arg(shown);
}

// Null when the popup doesn't hold the command. Separators are passed over because their missing
// data would read as 0.
QAction* FindCommand(QMenu* popup, int id) {
    for (QAction* action : popup->actions()) {
        if (!action->isSeparator() && action->data().toInt() == id) {
            return action;
        }
    }
    return nullptr;
}

// The names the editing steps are given where they are made, for the translation: the Undo and
// Redo items show them in the user's language. A name missing here is shown as it is.
[[maybe_unused]] const char* const StepNames[] = {
    QT_TRANSLATE_NOOP("vorlan::Step", "Move"),
    QT_TRANSLATE_NOOP("vorlan::Step", "Reshape"),
    QT_TRANSLATE_NOOP("vorlan::Step", "Resize"),
    QT_TRANSLATE_NOOP("vorlan::Step", "Delete"),
    QT_TRANSLATE_NOOP("vorlan::Step", "Rename"),
    QT_TRANSLATE_NOOP("vorlan::Step", "New Attribute"),
    QT_TRANSLATE_NOOP("vorlan::Step", "Delete Attribute"),
    QT_TRANSLATE_NOOP("vorlan::Step", "Rename Attribute"),
    QT_TRANSLATE_NOOP("vorlan::Step", "Primary Key"),
    QT_TRANSLATE_NOOP("vorlan::Step", "Relationship Kind"),
    QT_TRANSLATE_NOOP("vorlan::Step", "Label Text"),
    QT_TRANSLATE_NOOP("vorlan::Step", "New"),
    QT_TRANSLATE_NOOP("vorlan::Step", "Connect"),
    QT_TRANSLATE_NOOP("vorlan::Step", "Paste"),
    QT_TRANSLATE_NOOP("vorlan::Step", "Cut"),
    QT_TRANSLATE_NOOP("vorlan::Step", "Fact tables changes"),
    QT_TRANSLATE_NOOP("vorlan::Step", "Dimension tables changes"),
    QT_TRANSLATE_NOOP("vorlan::Step", "Relationships changes"),
    QT_TRANSLATE_NOOP("vorlan::Step", "Labels changes"),
    QT_TRANSLATE_NOOP("vorlan::Step", "Star Layout"),
    QT_TRANSLATE_NOOP("vorlan::Step", "Bring to Front"),
    QT_TRANSLATE_NOOP("vorlan::Step", "Send to Back"),
    QT_TRANSLATE_NOOP("vorlan::Step", "Convert to Fact Table"),
    QT_TRANSLATE_NOOP("vorlan::Step", "Convert to Dimension Table"),
    QT_TRANSLATE_NOOP("vorlan::Step", "Import"),
};

// The dynamic property in which BuildPopup keeps an item's untranslated label, for InitPopupMenu
// to read.
const char* const SourceTextProperty = "vorlanSourceText";

}  // namespace

MainFrame::MainFrame(AppState& app, QWidget* parent) : QMainWindow(parent), app_(app) {
    setObjectName(QStringLiteral("MainFrame"));
    setWindowTitle(frameTitle_);
    setWindowIcon(QIcon(QStringLiteral(":/vorlan/icons/vorlan.svg")));
    setAcceptDrops(true);

    mdiArea_ = new QMdiArea(this);
    // Closing the active document brings back the one used before it.
    mdiArea_->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    mdiArea_->setBackground(palette().brush(QPalette::Dark));
    setCentralWidget(mdiArea_);
    connect(mdiArea_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        // A null window leaves lastActive_ alone: ActiveChild falls back on it while the area has
        // no current window.
        if (auto* child = qobject_cast<ChildFrame*>(window)) {
            lastActive_ = child;
        }
        UpdateCommandStates();
        UpdateTitle();
        UpdateZoomPane();
        // The panel is made further down in this constructor than this connection, hence the test.
        if (findings_ != nullptr) {
            findings_->FollowActive();
        }
    });

    // Qt merges a maximised document's title into the frame's in its own way, also while a
    // window changes state: whatever it sets is brought back to the form given by UpdateTitle.
    connect(this, &QWidget::windowTitleChanged, this, [this] { UpdateTitle(); });

    BuildMenus();
    EnableMenuKeys(this);
    BuildToolBar();
    BuildStatusBar();
    findings_ = new FindingsPanel([this] { return ActiveChild(); }, this);
    addDockWidget(Qt::BottomDockWidgetArea, findings_);
    findings_->hide();
    SetRecentFiles({});
    SwitchMenus();
    UpdateModeButtons();
    UpdateCommandStates();
}

MainFrame::~MainFrame() {
    // The document windows die with the frame: they must not call back into it meanwhile.
    // Closed windows waiting for their deletion are still children of the area: find them all.
    for (ChildFrame* child : mdiArea_->findChildren<ChildFrame*>()) {
        child->disconnect(this);
    }
    // The area and its windows are deleted by the base class, after this body has run and the
    // frame's own members are gone. A signal still connected then would run a lambda that reads
    // destroyed members.
    disconnect(mdiArea_, nullptr, this, nullptr);
    disconnect(this, &QWidget::windowTitleChanged, this, nullptr);
}

// Makes the action and enters it in actions_, replacing an entry with the same number; BuildPopup
// therefore asks Action first. The frame owns the action.
QAction* MainFrame::MakeAction(int id, const QString& text) {
    auto* action = new QAction(text, this);
    action->setData(id);
    action->setStatusTip(CommandPrompt(id));
    const QString tip = CommandTooltip(id);
    // Without a tooltip of its own the action keeps the one Qt derives from its text.
    if (!tip.isEmpty()) {
        action->setToolTip(tip);
    }
    action->setIconVisibleInMenu(false);
    // On the frame itself, so that the accelerators work wherever the focus is inside it,
    // whether or not the command is on the menu shown.
    addAction(action);
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    actions_[id] = action;
    return action;
}

// Null for a number no action was made for. Several callers use the result unchecked, so each
// toolbar button and each command they name must stay in a menu definition or among the hidden
// commands of BuildMenus.
QAction* MainFrame::Action(int id) const {
    const auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

QMenu* MainFrame::BuildPopup(const PopupDef& def) {
    auto* popup = new QMenu(PopupTitle(def.title), this);
    for (const MenuItemDef& item : def.items) {
        if (item.id == 0) {
            popup->addSeparator();
            continue;
        }
        // One entry in the definition stands for the whole recent-file list: it becomes
        // RecentFileCount actions with consecutive numbers, whose texts SetRecentFiles fills in
        // later.
        const int count = item.id == cmd::FileMruFirst ? RecentFileCount : 1;
        for (int i = 0; i < count; ++i) {
            // A command that is in both menu sets has a single action, so its state agrees
            // everywhere. Its label comes from the set built first, the one without a document.
            QAction* action = Action(item.id + i);
            if (action == nullptr) {
                action = MakeAction(item.id + i, ItemLabel(item.text));
                // The popups are told apart by their first item as written, in any language.
                action->setProperty(SourceTextProperty, ItemSourceLabel(item.text));
            }
            popup->addAction(action);
        }
    }
    connect(popup, &QMenu::aboutToShow, this, [this, popup] { InitPopupMenu(popup); });
    // The title is compared as written in the definition, so this works in any language. Qt runs
    // slots in the order they were connected: the states are refreshed before the window list is
    // filled.
    if (qstrcmp(def.title, "&Window") == 0) {
        connect(popup, &QMenu::aboutToShow, this, [this, popup] { FillWindowList(popup); });
    }
    return popup;
}

void MainFrame::BuildMenus() {
    for (const PopupDef& def : NoDocumentMenu()) {
        noDocumentMenus_ << BuildPopup(def);
    }
    for (const PopupDef& def : DocumentMenu()) {
        documentMenus_ << BuildPopup(def);
    }
    // Commands without a menu item still need an action, or the accelerator loop below would find
    // nothing to give their keys to.
    const std::pair<int, const char*> hidden[] = {{cmd::MoveLeft, QT_TR_NOOP("Move Left")},
                                                  {cmd::MoveUp, QT_TR_NOOP("Move Up")},
                                                  {cmd::MoveRight, QT_TR_NOOP("Move Right")},
                                                  {cmd::MoveDown, QT_TR_NOOP("Move Down")}};
    for (const auto& [id, text] : hidden) {
        MakeAction(id, tr(text));
    }

    // Each command gets all its keys; the one the menu names comes first so that Qt shows it.
    std::map<int, QKeySequence> named;
    // The document menu is read second, so its key hint wins for a command that both sets contain.
    for (const MenuDef* menu : {&NoDocumentMenu(), &DocumentMenu()}) {
        for (const PopupDef& popup : *menu) {
            for (const MenuItemDef& item : popup.items) {
                if (item.id != 0) {
                    named[item.id] = MenuKeyHint(item.text);
                }
            }
        }
    }
    std::map<int, QList<QKeySequence>> keys;
    for (const AcceleratorDef& accel : AcceleratorTable()) {
        keys[accel.id] << accel.key;
    }
    for (auto& [id, list] : keys) {
        QAction* action = Action(id);
        // An accelerator for a command that has no action is left out.
        if (action == nullptr) {
            continue;
        }
        const auto hint = named.find(id);
        if (hint != named.end() && hint->second.isEmpty()) {
            // The menu item names no key (F1 for "&Help ..."): the keys go on a hidden twin so
            // that the menu text stays as it is.
            auto* twin = new QAction(action->text(), this);
            twin->setData(id);
            twin->setShortcuts(list);
            addAction(twin);
            connect(twin, &QAction::triggered, this, [this, id] { OnCommand(id); });
            // The twin is not in actions_ and has an enabled state of its own; UpdateCommandStates
            // finds it here and keeps it in step, otherwise the key would work while the menu item
            // is grey.
            acceleratorTwins_[id] = twin;
            continue;
        }
        const QKeySequence shown = hint == named.end() ? QKeySequence() : hint->second;
        // Moves the menu's key to the front and keeps the others in table order: with
        // Alt+Backspace, Ctrl+Z in the table and Ctrl+Z in the menu, the list becomes Ctrl+Z,
        // Alt+Backspace. A command without a menu item has an empty key here, matches nothing and
        // keeps its order.
        std::stable_partition(list.begin(), list.end(),
                              [&](const QKeySequence& key) { return key == shown; });
        action->setShortcuts(list);
    }

    for (int id : {cmd::FitToPage, cmd::SelectMode, cmd::ConnectMode, cmd::ViewToolbar,
                   cmd::ViewStatusBar, cmd::ViewColumnTypes}) {
        Action(id)->setCheckable(true);
    }
    Action(cmd::ViewToolbar)->setChecked(true);
    Action(cmd::ViewStatusBar)->setChecked(true);
}

void MainFrame::BuildToolBar() {
    toolBar_ = new QToolBar(tr("Toolbar"), this);
    toolBar_->setObjectName(QStringLiteral("ToolBar"));
    toolBar_->setIconSize(QSize(16, 16));
    toolBar_->setAllowedAreas(Qt::AllToolBarAreas);
    for (const ToolButtonDef& button : ToolbarButtons()) {
        if (button.id == 0) {
            toolBar_->addSeparator();
            continue;
        }
        toolBar_->addAction(Action(button.id));
    }
    UpdateToolBarIcons();
    addToolBar(Qt::TopToolBarArea, toolBar_);
}

// The icons are made for the current palette, so changeEvent calls this again when the palette,
// style or theme changes. The actions are shared, so only their icon is replaced.
void MainFrame::UpdateToolBarIcons() {
    for (const ToolButtonDef& button : ToolbarButtons()) {
        if (button.id != 0) {
            Action(button.id)->setIcon(
                ThemedIcon(button.themeName, QString::fromLatin1(button.icon), palette()));
        }
    }
}

void MainFrame::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::ThemeChange) {
        // A change that arrives before the constructor has built the toolbar has no icons to
        // renew.
        if (toolBar_ != nullptr) {
            UpdateToolBarIcons();
        }
    }
}

void MainFrame::BuildStatusBar() {
    QStatusBar* bar = statusBar();
    // A normal widget: the bar hides it while a prompt is shown and brings it back afterwards.
    auto* ready = new QLabel(tr("Ready"), bar);
    ready->setObjectName(QStringLiteral("MessagePane"));
    bar->addWidget(ready, 1);
    // The zoom of the active view; empty without one.
    zoomPane_ = new QLabel(bar);
    zoomPane_->setObjectName(QStringLiteral("ZoomPane"));
    zoomPane_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    zoomPane_->setAlignment(Qt::AlignCenter);
    // Room for this text and 12 pixels more, so that the panes beside it don't shift while the
    // zoom changes within that width.
    zoomPane_->setMinimumWidth(zoomPane_->fontMetrics().horizontalAdvance(QStringLiteral("400 %")) +
                               12);
    bar->addPermanentWidget(zoomPane_);
    const char* names[] = {QT_TRANSLATE_NOOP("vorlan::MainFrame", "CAP"),
                           QT_TRANSLATE_NOOP("vorlan::MainFrame", "NUM"),
                           QT_TRANSLATE_NOOP("vorlan::MainFrame", "SCRL")};
    // The order Caps, Num, Scroll is shared with the array in UpdateIndicators; a change here must
    // be made there too.
    for (int i = 0; i < 3; ++i) {
        auto* pane = new QLabel(QCoreApplication::translate("vorlan::MainFrame", names[i]), bar);
        pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        pane->setAlignment(Qt::AlignCenter);
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 12);
        pane->setEnabled(false);
        bar->addPermanentWidget(pane);
        indicators_[i] = pane;
    }
    // Called once directly, so that the panes are right before the timer's first tick.
    UpdateIndicators();
    // Qt tells nothing about the lock keys: look at them twice a second.
    auto* timer = new QTimer(this);
    timer->setInterval(500);
    connect(timer, &QTimer::timeout, this, &MainFrame::UpdateIndicators);
    timer->start();
}

void MainFrame::UpdateZoomPane() {
    const VorlanView* view = ActiveView();
    // A zoom factor of 1 is 100 %. The percentage is rounded to the nearest whole number: 0.667
    // gives 66.7 and shows as "67 %".
    zoomPane_->setText(view == nullptr ? QString()
                                       : tr("%1 %").arg(std::lround(view->Zoom() * 100.0)));
}

void MainFrame::UpdateIndicators() {
    const LockKeyState state = ReadLockKeys();
    const std::optional<bool> lit[] = {state.caps, state.num, state.scroll};
    for (int i = 0; i < 3; ++i) {
        // Lit when on, greyed when off or when the system cannot tell.
        indicators_[i]->setEnabled(lit[i].value_or(false));
    }
}

QList<QMenu*> MainFrame::CurrentMenus() const {
    return showingDocumentMenu_ ? documentMenus_ : noDocumentMenus_;
}

void MainFrame::SwitchMenus() {
    // Children leaves out closed windows that still wait for deletion, so closing the last
    // document brings back the short menus without waiting for it.
    const bool document = !Children().empty();
    // Nothing to do when the right set is shown already; the test for an empty bar lets the first
    // call through whatever the flag holds.
    if (document == showingDocumentMenu_ && !menuBar()->actions().isEmpty()) {
        return;
    }
    showingDocumentMenu_ = document;
    // This only takes the popups off the bar. They belong to the frame and live on, so they can be
    // put back at the next switch.
    menuBar()->clear();
    for (QMenu* popup : CurrentMenus()) {
        menuBar()->addMenu(popup);
    }
}

// The open documents, oldest first; ActiveChild relies on this order to take the newest from the
// end.
std::vector<ChildFrame*> MainFrame::Children() const {
    std::vector<ChildFrame*> children;
    for (QMdiSubWindow* window : mdiArea_->subWindowList(QMdiArea::CreationOrder)) {
        auto* child = qobject_cast<ChildFrame*>(window);
        if (child != nullptr && !child->IsClosed()) {
            children.push_back(child);
        }
    }
    return children;
}

// The area's current window comes first, if it is open. Without a current window the one last
// activated counts; if that is closed too, or if the current window itself is closed, the newest
// open document is taken. The result is null only when no document is open.
ChildFrame* MainFrame::ActiveChild() const {
    auto* current = qobject_cast<ChildFrame*>(mdiArea_->currentSubWindow());
    if (current != nullptr && !current->IsClosed()) {
        return current;
    }
    if (current == nullptr && lastActive_ != nullptr && !lastActive_->IsClosed()) {
        return lastActive_;
    }
    const std::vector<ChildFrame*> children = Children();
    return children.empty() ? nullptr : children.back();
}

VorlanView* MainFrame::ActiveView() const {
    ChildFrame* child = ActiveChild();
    return child == nullptr ? nullptr : child->View();
}

void MainFrame::AddChild(ChildFrame* child) {
    mdiArea_->addSubWindow(child);
    // One routine for a document that arrives, closes or is destroyed. A closed window can stay a
    // child of the area for a while, so both of its signals lead here.
    auto refresh = [this] {
        SwitchMenus();
        UpdateCommandStates();
        UpdateTitle();
        UpdateZoomPane();
        findings_->FollowActive();
    };
    connect(child, &ChildFrame::frameClosed, this, refresh);
    connect(child, &QObject::destroyed, this, refresh);
    connect(child, &ChildFrame::modifiedChanged, this, [this] { UpdateTitle(); });
    // Drags and dialogs change what Undo and Redo would do without going through a command.
    connect(child->View(), &VorlanView::documentChanged, this, [this] { UpdateCommandStates(); });
    connect(child->View(), &VorlanView::zoomChanged, this, [this] { UpdateZoomPane(); });
    // Renamed by Save As, restored, maximised or minimised: the frame's title follows.
    connect(child, &QWidget::windowTitleChanged, this, [this] { UpdateTitle(); });
    connect(child, &QMdiSubWindow::windowStateChanged, this, [this] { UpdateTitle(); });
    // Activated before the refresh, so that title, zoom and command states are worked out for the
    // new document.
    child->ActivateFrame();
    refresh();
}

void MainFrame::UpdateTitle() {
    // The active document's title follows the frame's own, in brackets while it is maximised;
    // its "[*]" becomes the frame's placeholder for the modified mark.
    ChildFrame* child = ActiveChild();
    QString title = frameTitle_;
    if (child != nullptr) {
        const QString format =
            child->isMaximized() ? QStringLiteral("%1 - [%2]") : QStringLiteral("%1 - %2");
        // Both parts are filled in at once, so a "%1" or "%2" in a document's name stays as it is.
        // A maximised document "a[*]" gives the frame's title followed by " - [a[*]]".
        title = format.arg(frameTitle_, child->windowTitle());
    }
    // The frame's windowTitleChanged leads back into this method. The nested call sets the same
    // text, for which Qt emits nothing, and so the chain ends.
    setWindowTitle(title);
    // Qt warns when a window without the "[*]" placeholder is marked as modified, so the mark
    // needs both.
    setWindowModified(child != nullptr && child->isWindowModified() &&
                      title.contains(QLatin1String("[*]")));
}

void MainFrame::UpdateModeButtons() {
    const bool select = app_.canvasMode == CanvasMode::Select;
    Action(cmd::SelectMode)->setChecked(select);
    Action(cmd::ConnectMode)->setChecked(!select);
}

void MainFrame::InitPopupMenu(QMenu* popup) {
    UpdateCommandStates();
    // Qt's own context menu can hide the toolbar without OnCommand hearing of it, so the marks are
    // read from the bars each time a popup opens.
    Action(cmd::ViewToolbar)->setChecked(toolBar_->isVisibleTo(this));
    Action(cmd::ViewStatusBar)->setChecked(statusBar()->isVisibleTo(this));

    const QList<QAction*> items = popup->actions();
    if (items.isEmpty()) {
        return;
    }
    // Item texts are translated, and those of Undo and Redo change with the history, so the stored
    // source label tells the popups apart. An item without one, such as a separator, falls back to
    // its text.
    const QVariant source = items.first()->property(SourceTextProperty);
    const QString first = (source.isValid() ? source.toString() : items.first()->text()).left(255);
    if (first.startsWith(QLatin1String("&Toolbar"))) {
        return;
    }
    if (first.startsWith(QLatin1String("&Select"))) {
        QAction* select = FindCommand(popup, cmd::SelectMode);
        QAction* connectMode = FindCommand(popup, cmd::ConnectMode);
        switch (app_.canvasMode) {
            case CanvasMode::Select:
                if (select != nullptr)
                    select->setChecked(true);
                if (connectMode != nullptr)
                    connectMode->setChecked(false);
                break;
            case CanvasMode::Connect:
                if (select != nullptr)
                    select->setChecked(false);
                if (connectMode != nullptr)
                    connectMode->setChecked(true);
                break;
        }
        return;
    }
    // The prefix also fits longer labels that begin the same way; FindCommand then decides whether
    // there is a mark to set.
    if (first.startsWith(QLatin1String("&New"))) {
        if (QAction* fit = FindCommand(popup, cmd::FitToPage)) {
            fit->setChecked(app_.fitPage);
        }
    }
}

// Rewrites the text and the prompt of Undo or Redo from the document's history and returns whether
// the step is possible. With a step "Move" to take back, English shows "&Undo Move"; with nothing
// to take back, "&Undo" and the general prompt.
bool MainFrame::UpdateHistoryAction(QAction& action, int id, const VorlanDoc& document) {
    const bool undo = id == cmd::EditUndo;
    const bool can = undo ? document.CanUndo() : document.CanRedo();
    const std::string& step = undo ? document.UndoName() : document.RedoName();
    const QString verb = undo ? tr("Undo") : tr("Redo");
    const QString name =
        can ? QCoreApplication::translate("vorlan::Step", FromLocal(step).toUtf8().constData())
            : QString();
    action.setText(QLatin1Char('&') + verb +
                   (name.isEmpty() ? QString() : QLatin1Char(' ') + name));
    action.setStatusTip(name.isEmpty() ? CommandPrompt(id)
                                       : (undo ? tr("Undo the last action: %1")
                                               : tr("Redo the action undone last: %1"))
                                             .arg(name));
    return can;
}

void MainFrame::UpdateCommandStates() {
    ChildFrame* child = ActiveChild();
    VorlanView* view = child == nullptr ? nullptr : child->View();
    const bool anyChild = !Children().empty();
    for (const auto& [id, action] : actions_) {
        bool enabled = true;
        if (IsRecentFileCommand(id)) {
            // With three recent files the first three numbers are enabled and the rest are not.
            enabled = id - cmd::FileMruFirst < recentFiles_.size();
        } else if (IsFrameworkCommand(id)) {
            switch (id) {
                case cmd::FileClose:
                case cmd::FileSave:
                case cmd::FileSaveAs:
                    enabled = child != nullptr;
                    break;
                case cmd::WindowArrange:
                case cmd::WindowCascade:
                case cmd::WindowTile:
                    enabled = anyChild;
                    break;
                default:
                    // Model commands work on a document and need one; the remaining framework
                    // commands are available at all times.
                    enabled = !IsModelCommand(id) || child != nullptr;
                    break;
            }
        } else {
            enabled = view != nullptr && VorlanView::HandlesCommand(id);
        }
        if (id == cmd::EditUndo || id == cmd::EditRedo) {
            // The order matters: view is used only once enabled is true. That implies a view as
            // long as Undo and Redo are not framework commands, since the branch above then tested
            // it.
            enabled = enabled && UpdateHistoryAction(*action, id, view->GetDocument());
        }
        if (id == cmd::ViewColumnTypes) {
            // The state of the active document: each document keeps its own.
            action->setChecked(view != nullptr && view->GetDocument().ShowColumnTypes());
        }
        action->setEnabled(enabled);
        if (const auto twin = acceleratorTwins_.find(id); twin != acceleratorTwins_.end()) {
            twin->second->setEnabled(enabled);
        }
    }
}

// Returns whether somebody took the command. A framework command never reaches the view, even when
// nobody handles it.
bool MainFrame::OnCommand(int id) {
    bool handled = false;
    if (IsFrameworkCommand(id)) {
        switch (id) {
            case cmd::Help:
                OnHelp();
                handled = true;
                break;
            case cmd::ViewToolbar:
                // isVisibleTo asks whether the bar would show if the frame did; isVisible would
                // say no for any bar of a hidden frame.
                toolBar_->setVisible(!toolBar_->isVisibleTo(this));
                // Triggering a checkable action has already flipped its mark, so the mark is set
                // again from what the bar really does.
                Action(id)->setChecked(toolBar_->isVisibleTo(this));
                handled = true;
                break;
            case cmd::ViewStatusBar:
                statusBar()->setVisible(!statusBar()->isVisibleTo(this));
                Action(id)->setChecked(statusBar()->isVisibleTo(this));
                handled = true;
                break;
            case cmd::WindowCascade:
                CascadeWindows();
                handled = true;
                break;
            case cmd::WindowTile:
                mdiArea_->tileSubWindows();
                handled = true;
                break;
            case cmd::WindowArrange:
                ArrangeIcons();
                handled = true;
                break;
            case cmd::ModelCheck:
            case cmd::ModelExportSql:
            case cmd::ModelExportPicture:
            case cmd::ModelStarLayout:
            case cmd::ModelImportDatabase:
            case cmd::ModelImportSql:
                handled = OnModelCommand(id);
                break;
            default:
                // An empty callback leaves the command unhandled.
                handled = appCommands && appCommands(id);
                break;
        }
    } else if (VorlanView* view = ActiveView(); view != nullptr && VorlanView::HandlesCommand(id)) {
        handled = view->HandleCommand(id);
    }
    // Sent for unhandled commands too, with false. The states come after it, since both the
    // command and a listener may have changed the document.
    emit commandRouted(id, handled);
    UpdateCommandStates();
    return handled;
}

// An empty path means that nothing was written, and then nothing is said. The message stays for
// ten seconds.
void MainFrame::ShowWritten(const QString& pattern, const QString& path) {
    if (!path.isEmpty()) {
        statusBar()->showMessage(pattern.arg(QDir::toNativeSeparators(path)), 10000);
    }
}

// True means that there was a document to work on, not that anything was written or imported: a
// command that gives back an empty text still counts as handled.
bool MainFrame::OnModelCommand(int id) {
    ChildFrame* child = ActiveChild();
    if (child == nullptr) {
        return false;
    }
    switch (id) {
        case cmd::ModelCheck:
            findings_->show();
            findings_->raise();
            findings_->Refresh();
            // The panel is for looking; the keys stay with the diagram, whose shortcuts and
            // type-to-search would otherwise clash.
            if (child->View() != nullptr) {
                child->View()->setFocus(Qt::OtherFocusReason);
            }
            break;
        case cmd::ModelExportSql:
            ShowWritten(tr("SQL written to %1"),
                        ExportSqlCommand(this, child->Document(), child->Title()));
            break;
        case cmd::ModelStarLayout:
            StarLayoutCommand(child->Document());
            break;
        case cmd::ModelImportDatabase:
        case cmd::ModelImportSql: {
            const QString done = id == cmd::ModelImportSql
                                     ? ImportSqlCommand(this, child->Document())
                                     : ImportDatabaseCommand(this, child->Document());
            // An empty text stands for an import with nothing to report: no message, and the view
            // stays where it is.
            if (!done.isEmpty()) {
                statusBar()->showMessage(done, 10000);
                // The imported tables are the selected ones; bring their corner into sight.
                std::optional<Point> corner;
                for (DiagramItem* table : child->Document().GetTables()) {
                    if (table->selected) {
                        // The smallest x and the smallest y are taken separately: tables at (300,
                        // 50) and (100, 200) give (100, 50), a point where no table need be.
                        corner = Point{std::min(table->x, corner ? corner->x : table->x),
                                       std::min(table->y, corner ? corner->y : table->y)};
                    }
                }
                if (corner && child->View() != nullptr) {
                    // The rectangle is one unit wide and high, so only the corner is asked for,
                    // however large the import is.
                    ScrollToShow(*child->View(),
                                 Rect{corner->x, corner->y, corner->x + 1, corner->y + 1});
                }
            }
            break;
        }
        // The picture export lands here, and so would a model command that OnCommand passes on
        // without a case of its own above.
        default:
            ShowWritten(tr("Picture written to %1"),
                        ExportPictureCommand(this, child->Document(), child->Title()));
            break;
    }
    return true;
}

void MainFrame::OnHelp() {
    OpenHelp(this);
}

void MainFrame::SetRecentFiles(const QStringList& files) {
    // Names beyond RecentFileCount are dropped. UpdateCommandStates reads the length of this list,
    // so it must agree with the actions set up below.
    recentFiles_ = files.mid(0, RecentFileCount);
    for (int i = 0; i < RecentFileCount; ++i) {
        QAction* action = Action(cmd::FileMruFirst + i);
        if (i < recentFiles_.size()) {
            action->setText(RecentFileLabel(i, recentFiles_[i]));
            action->setVisible(true);
            action->setEnabled(true);
        } else if (i == 0) {
            // With no files the first entry stays as a greyed placeholder, so that its place in
            // the menu isn't empty; the others are hidden.
            action->setText(tr("Recent File"));
            action->setVisible(true);
            action->setEnabled(false);
        } else {
            action->setVisible(false);
        }
    }
}

void MainFrame::ShowDefaultSize() {
    QSize size(1024, 768);
    if (const QScreen* screen = this->screen()) {
        // At most nine tenths of the screen's free area, each side by itself: 1280 x 720 allows
        // 1152 x 648, so the window becomes 1024 x 648.
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    }
    resize(size);
}

void MainFrame::closeEvent(QCloseEvent* event) {
    // The callback may refuse, for instance over unsaved work, and the window then stays open.
    // Without a callback the frame closes at once.
    if (queryExit && !queryExit()) {
        event->ignore();
        return;
    }
    event->accept();
}

}  // namespace vorlan
