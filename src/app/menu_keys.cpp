#include "app/menu_keys.h"

#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QProxyStyle>
#include <QShortcut>
#include <QStyleOptionMenuItem>

namespace vorlan {

namespace {

// Not every style the toolkit picks on Linux lets a tap of Alt enter the menu bar, nor shows
// which menu the keyboard is on before one is open: the bar with the keyboard marks its menu as
// an open one would be marked.
class AltKeyStyle : public QProxyStyle {
  public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_MenuBarItem && widget != nullptr && widget->hasFocus() &&
            (option->state & State_Selected) && !(option->state & State_Sunken)) {
            if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
                QStyleOptionMenuItem marked(*item);
                marked.state |= State_Sunken;
                QProxyStyle::drawControl(element, &marked, painter, widget);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_MenuBar_AltKeyNavigation) {
            return 1;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// While the menu bar has the keyboard, the plain keys are its own: the arrows walk the menus,
// Return opens one, a letter picks one. Without this the canvas's arrow-key commands and Delete,
// which are shortcuts of the whole window, would take them from the bar. Keys with Ctrl or Alt
// and the function keys stay shortcuts.
class BarKeepsPlainKeys : public QObject {
  public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool chord =
                (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) !=
                Qt::NoModifier;
            const bool function = key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F35;
            if (!chord && !function) {
                event->accept();
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void EnableMenuKeys(QMainWindow* frame) {
    QMenuBar* bar = frame->menuBar();
    auto* style = new AltKeyStyle;
    style->setParent(bar);
    bar->setStyle(style);
    bar->installEventFilter(new BarKeepsPlainKeys(bar));

    // F10 opens the first menu, as in other desktop programs.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), frame);
    f10->setContext(Qt::ApplicationShortcut);
    QObject::connect(f10, &QShortcut::activated, frame, [bar] {
        const QList<QAction*> menus = bar->actions();
        if (!menus.isEmpty()) {
            bar->setActiveAction(menus.first());
        }
    });
}

}  // namespace vorlan
