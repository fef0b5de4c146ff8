#pragma once

#include <QKeySequence>
#include <QString>
#include <vector>

namespace vorlan {

// One item of a popup: a separator when id is 0. The text may carry a tab and the key hint.
struct MenuItemDef {
    const char* text;
    int id;
};

struct PopupDef {
    const char* title;
    std::vector<MenuItemDef> items;
};

using MenuDef = std::vector<PopupDef>;

// Menu 128: no document window open. Menu 129: at least one document window.
const MenuDef& NoDocumentMenu();
const MenuDef& DocumentMenu();

struct AcceleratorDef {
    QKeySequence key;
    int id;
};

// Accelerator table 128; it serves every window.
const std::vector<AcceleratorDef>& AcceleratorTable();

// Toolbar 128 in order; id 0 is a separator.
struct ToolButtonDef {
    int id;
    const char* icon;       // resource path
    const char* themeName;  // the desktop theme's icon for the command, if it has a standard one
};
const std::vector<ToolButtonDef>& ToolbarButtons();

// The status-bar prompt and the tooltip of a command, in the user's language; empty when it has
// none.
QString CommandPrompt(int id);
QString CommandTooltip(int id);

// The two halves of a menu text: "&New\tCtrl+N" gives the label "&New" and the hint "Ctrl+N".
// The label is in the user's language; the hint, and the label as written here (which the
// popups are told apart by), are not.
QString ItemLabel(const char* text);
QString ItemSourceLabel(const char* text);
QString ItemKeyHint(const char* text);
// A popup's title in the user's language.
QString PopupTitle(const char* title);
// The key a menu item names after its tab ("DEL" is the Delete key); empty when none.
QKeySequence MenuKeyHint(const char* text);

// Commands the frame and the application handle themselves; everything else goes to the view.
bool IsFrameworkCommand(int id);
// The Model menu's commands: the frame's own, for the active document.
bool IsModelCommand(int id);

inline constexpr int RecentFileCount = 4;

}  // namespace vorlan
