#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

#include "app/command_table.h"

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;

namespace vorlan {

class ChildFrame;
class FindingsPanel;
class VorlanView;
class VorlanDoc;
struct AppState;

// The one top-level window: document windows in an MDI area, the menus, accelerators,
// toolbar and status bar, and the routing of every command.
class MainFrame : public QMainWindow {
    Q_OBJECT
  public:
    explicit MainFrame(AppState& app, QWidget* parent = nullptr);
    ~MainFrame() override;

    QMdiArea* MdiArea() const { return mdiArea_; }
    QToolBar* ToolBar() const { return toolBar_; }
    // The current document window, also while the main window itself is inactive.
    ChildFrame* ActiveChild() const;
    VorlanView* ActiveView() const;
    std::vector<ChildFrame*> Children() const;
    void AddChild(ChildFrame* child);

    // The single action that menus, toolbar and accelerators share for a command.
    QAction* Action(int id) const;
    // The popups of menu 128 or 129, whichever the frame is showing now.
    QList<QMenu*> CurrentMenus() const;
    bool ShowingDocumentMenu() const { return showingDocumentMenu_; }
    QLabel* IndicatorPane(int index) const { return indicators_[index]; }
    QLabel* ZoomPane() const { return zoomPane_; }
    FindingsPanel* Findings() const { return findings_; }

    // Checks Select Mode or Connect Mode on the toolbar from the canvas mode.
    void UpdateModeButtons();
    // The popup initialisation: check marks of the Mode popup and of "Fit to page".
    void InitPopupMenu(QMenu* popup);
    // Enables the commands that have a handler in the current state and greys the others.
    void UpdateCommandStates();
    // Names the step an Undo or Redo would take back or do again; whether there is one.
    static bool UpdateHistoryAction(QAction& action, int id, const VorlanDoc& document);
    // Routes a command: framework commands here or to the application, the rest to the view.
    // False when nothing handled it.
    bool OnCommand(int id);
    void OnHelp();
    // Lights the CAP, NUM and SCRL panes from the lock keys.
    void UpdateIndicators();

    void SetRecentFiles(const QStringList& files);
    // A first size that fits the screen with room for a diagram.
    void ShowDefaultSize();

    // Framework commands that the application object carries out (New, Open, Save...).
    std::function<bool(int id)> appCommands;
    // Asked before the main window closes; false keeps the program running.
    std::function<bool()> queryExit;
    // Each file dropped on the window.
    std::function<void(const QString& path)> openDroppedFile;

  signals:
    void commandRouted(int id, bool handled);

  protected:
    void closeEvent(QCloseEvent* event) override;
    // A new palette (a dark one, say) redraws our own icons in its colours.
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    QAction* MakeAction(int id, const QString& text);
    QMenu* BuildPopup(const PopupDef& def);
    void BuildMenus();
    void BuildToolBar();
    void UpdateToolBarIcons();
    void BuildStatusBar();
    void UpdateZoomPane();
    void SwitchMenus();
    void FillWindowList(QMenu* popup);
    void UpdateTitle();
    // Overlapping windows, each offset by a title bar from the one behind, the active in front.
    void CascadeWindows();
    void ArrangeIcons();
    // Check Model, Export SQL, Export Picture on the active document.
    bool OnModelCommand(int id);
    // A status-bar note that an export wrote its file; nothing when it did not.
    void ShowWritten(const QString& pattern, const QString& path);

    AppState& app_;
    const QString frameTitle_ = QStringLiteral("Pellumo");
    QMdiArea* mdiArea_ = nullptr;
    // The document window last activated: the area reports none while the application is
    // in the background, and the title and commands must not jump to another document.
    QPointer<ChildFrame> lastActive_;
    QToolBar* toolBar_ = nullptr;
    FindingsPanel* findings_ = nullptr;
    QLabel* indicators_[3] = {nullptr, nullptr, nullptr};
    QLabel* zoomPane_ = nullptr;
    std::map<int, QAction*> actions_;
    std::map<int, QAction*> acceleratorTwins_;
    QList<QMenu*> noDocumentMenus_;
    QList<QMenu*> documentMenus_;
    QList<QAction*> windowListActions_;
    QStringList recentFiles_;
    bool showingDocumentMenu_ = false;
};

}  // namespace vorlan
