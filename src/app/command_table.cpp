/*
 * Ties command ids to their menu items, keys, toolbar buttons and status-bar texts, and reads
 * those tables for the rest of the program. Texts are stored in source form, only marked for
 * translation, and are translated at each call, so the shared tables hold no language. Each table
 * is built on the first call of its accessor and handed out by reference from then on. A menu text
 * holds label and key hint in one literal, split at the tab on demand. The hint only names a key;
 * the accelerator table pairs keys with commands, so the two must be changed together.
 */
#include "app/command_table.h"

#include <QCoreApplication>
#include <map>

#include "canvas/command_ids.h"

namespace vorlan {

namespace {

// The untranslated texts of one command. Neither pointer may be null: CommandTooltip reads the
// tooltip's first character to see whether there is one, so a command without a tooltip carries an
// empty literal instead.
struct Texts {
    const char* prompt;
    const char* tooltip;
};

// Each command's status-bar prompt and tooltip.
const std::map<int, Texts>& CommandTexts() {
    // A command missing here has no prompt and no tooltip; the four arrow-key moves of the
    // accelerator table are such commands. The ids must differ, since a map keeps one entry per
    // key and drops the others silently. The recent files fill FileMruFirst to FileMruFirst + 3,
    // one entry for each of the RecentFileCount (4) slots, so a larger count needs more entries
    // here. The context named in each macro has to be the one CommandPrompt and CommandTooltip
    // pass to translate(), or the lookup finds nothing.
    static const std::map<int, Texts> texts = {
        {cmd::FileNew,
         {QT_TRANSLATE_NOOP("vorlan::Command", "Create a new document"),
          QT_TRANSLATE_NOOP("vorlan::Command", "New")}},
        {cmd::FileOpen,
         {QT_TRANSLATE_NOOP("vorlan::Command", "Open an existing document"),
          QT_TRANSLATE_NOOP("vorlan::Command", "Open")}},
        {cmd::FileClose,
         {QT_TRANSLATE_NOOP("vorlan::Command", "Close the active document"),
          QT_TRANSLATE_NOOP("vorlan::Command", "Close")}},
        {cmd::FileSave,
         {QT_TRANSLATE_NOOP("vorlan::Command", "Save the active document"),
          QT_TRANSLATE_NOOP("vorlan::Command", "Save")}},
        {cmd::FileSaveAs,
         {QT_TRANSLATE_NOOP("vorlan::Command", "Save the active document with a new name"),
          QT_TRANSLATE_NOOP("vorlan::Command", "Save As")}},
        {cmd::FilePrintSetup,
         {QT_TRANSLATE_NOOP("vorlan::Command", "Change the printer and printing options"),
          QT_TRANSLATE_NOOP("vorlan::Command", "Page Setup")}},
        {cmd::FilePrint,
         {QT_TRANSLATE_NOOP("vorlan::Command", "Print the active document"),
          QT_TRANSLATE_NOOP("vorlan::Command", "Print")}},
        {cmd::FilePrintPreview,
         {QT_TRANSLATE_NOOP("vorlan::Command", "Display full pages"),
          QT_TRANSLATE_NOOP("vorlan::Command", "Print Preview")}},
        {cmd::AppExit,
         {QT_TRANSLATE_NOOP("vorlan::Command", "Quit the application; prompts to save documents"),
          QT_TRANSLATE_NOOP("vorlan::Command", "Exit")}},
        {cmd::FileMruFirst, {QT_TRANSLATE_NOOP("vorlan::Command", "Open this document"), ""}},
        {cmd::FileMruFirst + 1, {QT_TRANSLATE_NOOP("vorlan::Command", "Open this document"), ""}},
        {cmd::FileMruFirst + 2, {QT_TRANSLATE_NOOP("vorlan::Command", "Open this document"), ""}},
        {cmd::FileMruFirst + 3, {QT_TRANSLATE_NOOP("vorlan::Command", "Open this document"), ""}},
        {cmd::EditUndo,
         {QT_TRANSLATE_NOOP("vorlan::Command", "Undo the last action"),
          QT_TRANSLATE_NOOP("vorlan::Command", "Undo")}},
        {cmd::EditRedo,
         {QT_TRANSLATE_NOOP("vorlan::Command", "Redo the previously undone action"),
          QT_TRANSLATE_NOOP("vorlan::Command", "Redo")}},
        {cmd::EditCut,
         {QT_TRANSLATE_NOOP("vorlan::Command", "Cut the selection and put it on the Clipboard"),
          QT_TRANSLATE_NOOP("vorlan::Command", "Cut")}},
        {cmd::EditCopy,
         {QT_TRANSLATE_NOOP("vorlan::Command", "Copy the selection and put it on the Clipboard"),
          QT_TRANSLATE_NOOP("vorlan::Command", "Copy")}},
        {cmd::EditPaste,
         {QT_TRANSLATE_NOOP("vorlan::Command", "Insert Clipboard contents"),
          QT_TRANSLATE_NOOP("vorlan::Command", "Paste")}},
        {cmd::ViewToolbar,
         {QT_TRANSLATE_NOOP("vorlan::Command", "Show or hide the toolbar"),
          QT_TRANSLATE_NOOP("vorlan::Command", "Toggle ToolBar")}},
        {cmd::ViewStatusBar,
         {QT_TRANSLATE_NOOP("vorlan::Command", "Show or hide the status bar"),
          QT_TRANSLATE_NOOP("vorlan::Command", "Toggle StatusBar")}},
        {cmd::WindowCascade,
         {QT_TRANSLATE_NOOP("vorlan::Command", "Arrange windows so they overlap"),
          QT_TRANSLATE_NOOP("vorlan::Command", "Cascade Windows")}},
        {cmd::WindowTile,
         {QT_TRANSLATE_NOOP("vorlan::Command", "Arrange windows as non-overlapping tiles"),
          QT_TRANSLATE_NOOP("vorlan::Command", "Tile Windows")}},
        {cmd::WindowArrange,
         {QT_TRANSLATE_NOOP("vorlan::Command", "Arrange icons at the bottom of the window"),
          QT_TRANSLATE_NOOP("vorlan::Command", "Arrange Icons")}},
        {cmd::AppAbout,
         {QT_TRANSLATE_NOOP("vorlan::Command",
                            "Display program information, version number and copyright"),
          QT_TRANSLATE_NOOP("vorlan::Command", "About")}},
        {cmd::InsertFacts,
         {QT_TRANSLATE_NOOP("vorlan::Command", "Display fact dialog box"),
          QT_TRANSLATE_NOOP("vorlan::Command", "Facts")}},
        {cmd::InsertDimensions,
         {QT_TRANSLATE_NOOP("vorlan::Command", "Display dimension dialog box"),
          QT_TRANSLATE_NOOP("vorlan::Command", "Dimensions")}},
        {cmd::InsertRelationships,
         {QT_TRANSLATE_NOOP("vorlan::Command", "Display relationship dialog box"),
          QT_TRANSLATE_NOOP("vorlan::Command", "Relationships")}},
        {cmd::ViewZoomIn,
         {QT_TRANSLATE_NOOP("vorlan::Command", "Show the diagram larger"),
          QT_TRANSLATE_NOOP("vorlan::Command", "Zoom In")}},
        {cmd::ViewZoomOut,
         {QT_TRANSLATE_NOOP("vorlan::Command", "Show the diagram smaller"),
          QT_TRANSLATE_NOOP("vorlan::Command", "Zoom Out")}},
        {cmd::ViewActualSize,
         {QT_TRANSLATE_NOOP("vorlan::Command", "Show the diagram at 100 %"),
          QT_TRANSLATE_NOOP("vorlan::Command", "Actual Size")}},
        {cmd::ViewFitDiagram,
         {QT_TRANSLATE_NOOP("vorlan::Command", "Show the whole diagram in the window"),
          QT_TRANSLATE_NOOP("vorlan::Command", "Fit Diagram")}},
        {cmd::ViewFitSelection,
         {QT_TRANSLATE_NOOP("vorlan::Command", "Show the selected items in the window"),
          QT_TRANSLATE_NOOP("vorlan::Command", "Fit Selection")}},
        {cmd::ViewColumnTypes,
         {QT_TRANSLATE_NOOP("vorlan::Command", "Show each attribute's column type beside its name"),
          QT_TRANSLATE_NOOP("vorlan::Command", "Show Column Types")}},
        {cmd::EditFind,
         {QT_TRANSLATE_NOOP("vorlan::Command",
                            "Find tables, attributes and labels by their names and texts"),
          QT_TRANSLATE_NOOP("vorlan::Command", "Find")}},
        {cmd::EditDelete,
         {QT_TRANSLATE_NOOP("vorlan::Command", "Delete selected items"),
          QT_TRANSLATE_NOOP("vorlan::Command", "Delete")}},
        {cmd::SelectMode,
         {QT_TRANSLATE_NOOP("vorlan::Command", "Insert mode"),
          QT_TRANSLATE_NOOP("vorlan::Command", "Insert Mode")}},
        {cmd::ConnectMode,
         {QT_TRANSLATE_NOOP("vorlan::Command", "Connect mode"),
          QT_TRANSLATE_NOOP("vorlan::Command", "Connect Mode")}},
        {cmd::InsertLabels,
         {QT_TRANSLATE_NOOP("vorlan::Command", "Display text label dialog box"),
          QT_TRANSLATE_NOOP("vorlan::Command", "Labels")}},
        {cmd::BringToFront,
         {QT_TRANSLATE_NOOP("vorlan::Command", "Bring object to foreground"), ""}},
        {cmd::SendToBack, {QT_TRANSLATE_NOOP("vorlan::Command", "Send object to background"), ""}},
        {cmd::CopyDiagram,
         {QT_TRANSLATE_NOOP("vorlan::Command", "Copy entire diagram to the clipboard"), ""}},
        {cmd::SelectAll, {QT_TRANSLATE_NOOP("vorlan::Command", "Select all items"), ""}},
        {cmd::FitToPage,
         {QT_TRANSLATE_NOOP("vorlan::Command",
                            "Shrink or stretch the document to fit on one printed page"),
          ""}},
        {cmd::Help,
         {QT_TRANSLATE_NOOP("vorlan::Command", "Help"),
          QT_TRANSLATE_NOOP("vorlan::Command", "Help")}},
        {cmd::ModelCheck,
         {QT_TRANSLATE_NOOP("vorlan::Command",
                            "Check the diagram for what keeps it from becoming a database"),
          ""}},
        {cmd::ModelExportSql,
         {QT_TRANSLATE_NOOP("vorlan::Command", "Write the diagram as SQL tables for a database"),
          ""}},
        {cmd::ModelExportPicture,
         {QT_TRANSLATE_NOOP("vorlan::Command", "Write a picture of the whole diagram"), ""}},
        {cmd::ModelStarLayout,
         {QT_TRANSLATE_NOOP("vorlan::Command",
                            "Lay the diagram, or the selected tables, out as stars"),
          ""}},
        {cmd::ModelImportDatabase,
         {QT_TRANSLATE_NOOP("vorlan::Command",
                            "Add the tables of a SQLite, PostgreSQL or MariaDB database"),
          ""}},
        {cmd::ModelImportSql,
         {QT_TRANSLATE_NOOP("vorlan::Command", "Add the tables a SQL script creates"), ""}},
    };
    return texts;
}

// Builds the File popup from a common head, a middle that depends on the flag, and a common tail.
// With a document it has 14 entries, separators included (2 + 8 + 4); without one it has 8 (2 + 2
// + 4).
PopupDef FilePopup(bool document) {
    PopupDef file{QT_TRANSLATE_NOOP("vorlan::Menu", "&File"),
                  {{QT_TRANSLATE_NOOP("vorlan::Menu", "&New\tCtrl+N"), cmd::FileNew},
                   {QT_TRANSLATE_NOOP("vorlan::Menu", "&Open...\tCtrl+O"), cmd::FileOpen}}};
    if (document) {
        // The block does not start with a separator, so Close, Save and Save As join New and Open
        // in one group; the separator inside it opens the printing group.
        file.items.insert(
            file.items.end(),
            {{QT_TRANSLATE_NOOP("vorlan::Menu", "&Close\tCtrl+W"), cmd::FileClose},
             {QT_TRANSLATE_NOOP("vorlan::Menu", "&Save\tCtrl+S"), cmd::FileSave},
             {QT_TRANSLATE_NOOP("vorlan::Menu", "Save &As...\tCtrl+Shift+S"), cmd::FileSaveAs},
             {nullptr, 0},
             {QT_TRANSLATE_NOOP("vorlan::Menu", "&Print...\tCtrl+P"), cmd::FilePrint},
             {QT_TRANSLATE_NOOP("vorlan::Menu", "Print Pre&view"), cmd::FilePrintPreview},
             {QT_TRANSLATE_NOOP("vorlan::Menu", "P&rint Setup..."), cmd::FilePrintSetup},
             {QT_TRANSLATE_NOOP("vorlan::Menu", "Fit to page"), cmd::FitToPage}});
    } else {
        // Print Setup is the one item of the document branch that is kept without a document. It
        // would follow Open directly, so it brings its own separator.
        file.items.insert(file.items.end(), {{nullptr, 0},
                                             {QT_TRANSLATE_NOOP("vorlan::Menu", "P&rint Setup..."),
                                              cmd::FilePrintSetup}});
    }
    // Neither branch ends with a separator, so the tail starts with one. Only the first
    // recent-file id stands in the menu, although CommandTexts and IsFrameworkCommand cover four
    // of them.
    file.items.insert(file.items.end(),
                      {{nullptr, 0},
                       {QT_TRANSLATE_NOOP("vorlan::Menu", "Recent File"), cmd::FileMruFirst},
                       {nullptr, 0},
                       {QT_TRANSLATE_NOOP("vorlan::Menu", "E&xit\tCtrl+Q"), cmd::AppExit}});
    return file;
}

// The two bars can be switched with no document open. Zooming, fitting and column types need a
// diagram to act on, so they are added only for a document, which takes the popup from 2 entries
// to 10.
PopupDef ViewPopup(bool document) {
    PopupDef view{QT_TRANSLATE_NOOP("vorlan::Menu", "&View"),
                  {{QT_TRANSLATE_NOOP("vorlan::Menu", "&Toolbar"), cmd::ViewToolbar},
                   {QT_TRANSLATE_NOOP("vorlan::Menu", "&Status Bar"), cmd::ViewStatusBar}}};
    if (document) {
        // The separator travels with the added block; placed in the common part, it would leave
        // the short popup ending in a separator.
        view.items.insert(
            view.items.end(),
            {{nullptr, 0},
             {QT_TRANSLATE_NOOP("vorlan::Menu", "Zoom &In\tCtrl++"), cmd::ViewZoomIn},
             {QT_TRANSLATE_NOOP("vorlan::Menu", "Zoom &Out\tCtrl+-"), cmd::ViewZoomOut},
             {QT_TRANSLATE_NOOP("vorlan::Menu", "&Actual Size\tCtrl+0"), cmd::ViewActualSize},
             {QT_TRANSLATE_NOOP("vorlan::Menu", "&Fit Diagram\tCtrl+Shift+F"), cmd::ViewFitDiagram},
             {QT_TRANSLATE_NOOP("vorlan::Menu", "Fit &Selection"), cmd::ViewFitSelection},
             {nullptr, 0},
             {QT_TRANSLATE_NOOP("vorlan::Menu", "Show Column &Types"), cmd::ViewColumnTypes}});
    }
    return view;
}

// Closes both menus. Both of its ids are framework commands, so they can be handled when no view
// exists.
PopupDef HelpPopup() {
    return {QT_TRANSLATE_NOOP("vorlan::Menu", "&Help"),
            {{QT_TRANSLATE_NOOP("vorlan::Menu", "&About Pellumo..."), cmd::AppAbout},
             {QT_TRANSLATE_NOOP("vorlan::Menu", "&Help ..."), cmd::Help}}};
}

}  // namespace

// The menu for the time when no document window is open. For each command in it IsFrameworkCommand
// answers true, which matters because there is then no view to take the rest; an item added here
// needs a case there as well.
const MenuDef& NoDocumentMenu() {
    // Initialised once, on the first call, so callers can keep the reference, and the text
    // pointers in it, until the program ends. The pointers are to string literals, and nothing has
    // to free them.
    static const MenuDef menu = {FilePopup(false), ViewPopup(false), HelpPopup()};
    return menu;
}

// File, View and Help come from the builders that NoDocumentMenu uses too, so a change to one of
// them belongs in its builder and reaches both menus. The other five popups exist only here. The
// order of the list is the order of the popups.
const MenuDef& DocumentMenu() {
    // An entry of {nullptr, 0} is a separator, so code that walks the items has to check the id
    // before it uses the text. What follows a tab is read by ItemKeyHint and MenuKeyHint; an item
    // without a tab, such as Check Model, names no key.
    static const MenuDef menu = {
        FilePopup(true),
        {QT_TRANSLATE_NOOP("vorlan::Menu", "&Edit"),
         {{QT_TRANSLATE_NOOP("vorlan::Menu", "&Undo\tCtrl+Z"), cmd::EditUndo},
          {QT_TRANSLATE_NOOP("vorlan::Menu", "&Redo\tCtrl+Y"), cmd::EditRedo},
          {nullptr, 0},
          {QT_TRANSLATE_NOOP("vorlan::Menu", "Cu&t\tCtrl+X"), cmd::EditCut},
          {QT_TRANSLATE_NOOP("vorlan::Menu", "&Copy\tCtrl+C"), cmd::EditCopy},
          {QT_TRANSLATE_NOOP("vorlan::Menu", "&Paste\tCtrl+V"), cmd::EditPaste},
          {QT_TRANSLATE_NOOP("vorlan::Menu", "&Delete\tDEL"), cmd::EditDelete},
          {nullptr, 0},
          {QT_TRANSLATE_NOOP("vorlan::Menu", "Copy Dia&gram"), cmd::CopyDiagram},
          {nullptr, 0},
          {QT_TRANSLATE_NOOP("vorlan::Menu", "Select &All\tCtrl+A"), cmd::SelectAll},
          {nullptr, 0},
          {QT_TRANSLATE_NOOP("vorlan::Menu", "&Find...\tCtrl+F"), cmd::EditFind}}},
        ViewPopup(true),
        {QT_TRANSLATE_NOOP("vorlan::Menu", "&Insert"),
         {{QT_TRANSLATE_NOOP("vorlan::Menu", "Facts...\tShift+F"), cmd::InsertFacts},
          {QT_TRANSLATE_NOOP("vorlan::Menu", "Dimensions...\tShift+D"), cmd::InsertDimensions},
          {QT_TRANSLATE_NOOP("vorlan::Menu", "Relationships...\tShift+R"),
           cmd::InsertRelationships},
          {QT_TRANSLATE_NOOP("vorlan::Menu", "Labels...\tShift+L"), cmd::InsertLabels}}},
        {QT_TRANSLATE_NOOP("vorlan::Menu", "&Mode"),
         {{QT_TRANSLATE_NOOP("vorlan::Menu", "&Select Mode\tShift+S"), cmd::SelectMode},
          {QT_TRANSLATE_NOOP("vorlan::Menu", "&Connect Mode\tShift+C"), cmd::ConnectMode}}},
        {QT_TRANSLATE_NOOP("vorlan::Menu", "Mode&l"),
         {{QT_TRANSLATE_NOOP("vorlan::Menu", "Chec&k Model"), cmd::ModelCheck},
          {nullptr, 0},
          {QT_TRANSLATE_NOOP("vorlan::Menu", "&Star Layout"), cmd::ModelStarLayout},
          {nullptr, 0},
          {QT_TRANSLATE_NOOP("vorlan::Menu", "Export &SQL..."), cmd::ModelExportSql},
          {QT_TRANSLATE_NOOP("vorlan::Menu", "Export &Picture..."), cmd::ModelExportPicture},
          {nullptr, 0},
          {QT_TRANSLATE_NOOP("vorlan::Menu", "&Import from Database..."), cmd::ModelImportDatabase},
          {QT_TRANSLATE_NOOP("vorlan::Menu", "Import S&QL..."), cmd::ModelImportSql}}},
        {QT_TRANSLATE_NOOP("vorlan::Menu", "&Window"),
         {{QT_TRANSLATE_NOOP("vorlan::Menu", "&Cascade"), cmd::WindowCascade},
          {QT_TRANSLATE_NOOP("vorlan::Menu", "&Tile"), cmd::WindowTile},
          {QT_TRANSLATE_NOOP("vorlan::Menu", "&Arrange Icons"), cmd::WindowArrange}}},
        HelpPopup(),
    };
    return menu;
}

// Pairs each key with a command id. Several keys may lead to one command: Copy answers to Ctrl+C
// and Ctrl+Insert, Redo to Ctrl+Y and Ctrl+Shift+Z. The menus name only one of them.
const std::vector<AcceleratorDef>& AcceleratorTable() {
    // No key stands here twice, and a new one must keep it so, because Qt treats a shortcut
    // claimed twice in the same scope as ambiguous. Modifiers count as part of the key: Ctrl+S
    // saves, Ctrl+Shift+S saves under a new name and Shift+S enters select mode. Each key hinted
    // at in the menus has its entry here, while F1 and the arrow keys are in no menu text.
    static const std::vector<AcceleratorDef> table = {
        {QKeySequence(Qt::CTRL | Qt::Key_A), cmd::SelectAll},
        {QKeySequence(Qt::CTRL | Qt::Key_C), cmd::EditCopy},
        {QKeySequence(Qt::SHIFT | Qt::Key_C), cmd::ConnectMode},
        {QKeySequence(Qt::SHIFT | Qt::Key_D), cmd::InsertDimensions},
        {QKeySequence(Qt::SHIFT | Qt::Key_F), cmd::InsertFacts},
        {QKeySequence(Qt::SHIFT | Qt::Key_L), cmd::InsertLabels},
        {QKeySequence(Qt::CTRL | Qt::Key_N), cmd::FileNew},
        {QKeySequence(Qt::CTRL | Qt::Key_O), cmd::FileOpen},
        {QKeySequence(Qt::CTRL | Qt::Key_P), cmd::FilePrint},
        {QKeySequence(Qt::CTRL | Qt::Key_Q), cmd::AppExit},
        {QKeySequence(Qt::SHIFT | Qt::Key_R), cmd::InsertRelationships},
        {QKeySequence(Qt::CTRL | Qt::Key_S), cmd::FileSave},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), cmd::FileSaveAs},
        {QKeySequence(Qt::SHIFT | Qt::Key_S), cmd::SelectMode},
        {QKeySequence(Qt::CTRL | Qt::Key_V), cmd::EditPaste},
        {QKeySequence(Qt::CTRL | Qt::Key_W), cmd::FileClose},
        {QKeySequence(Qt::Key_Delete), cmd::EditDelete},
        {QKeySequence(Qt::SHIFT | Qt::Key_Delete), cmd::EditCut},
        {QKeySequence(Qt::Key_Down), cmd::MoveDown},
        {QKeySequence(Qt::Key_F1), cmd::Help},
        {QKeySequence(Qt::CTRL | Qt::Key_Insert), cmd::EditCopy},
        {QKeySequence(Qt::SHIFT | Qt::Key_Insert), cmd::EditPaste},
        {QKeySequence(Qt::Key_Left), cmd::MoveLeft},
        {QKeySequence(Qt::Key_Right), cmd::MoveRight},
        {QKeySequence(Qt::Key_Up), cmd::MoveUp},
        {QKeySequence(Qt::CTRL | Qt::Key_X), cmd::EditCut},
        {QKeySequence(Qt::CTRL | Qt::Key_Z), cmd::EditUndo},
        {QKeySequence(Qt::CTRL | Qt::Key_Y), cmd::EditRedo},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), cmd::EditRedo},
        {QKeySequence(Qt::CTRL | Qt::Key_F), cmd::EditFind},
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), cmd::ViewZoomIn},
        // Ctrl+= is Ctrl++ without Shift on most keyboards.
        {QKeySequence(Qt::CTRL | Qt::Key_Equal), cmd::ViewZoomIn},
        {QKeySequence(Qt::CTRL | Qt::Key_Minus), cmd::ViewZoomOut},
        {QKeySequence(Qt::CTRL | Qt::Key_0), cmd::ViewActualSize},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), cmd::ViewFitDiagram},
    };
    return table;
}

// The toolbar from first to last: 16 buttons in six groups, parted by five separators. The ids are
// the ones the menus use, so prompt and tooltip come from the same CommandTexts entry.
const std::vector<ToolButtonDef>& ToolbarButtons() {
    // A separator has null for both strings, so the id has to be tested before the icon is used.
    // The last six buttons have an icon but a null theme name, because inserting facts or
    // switching to connect mode has no standard desktop icon; readers must allow for that null.
    static const std::vector<ToolButtonDef> buttons = {
        {cmd::FileNew, ":/vorlan/icons/new.svg", "document-new"},
        {cmd::FileOpen, ":/vorlan/icons/open.svg", "document-open"},
        {cmd::FileSave, ":/vorlan/icons/save.svg", "document-save"},
        {0, nullptr, nullptr},
        {cmd::EditCut, ":/vorlan/icons/cut.svg", "edit-cut"},
        {cmd::EditCopy, ":/vorlan/icons/copy.svg", "edit-copy"},
        {cmd::EditPaste, ":/vorlan/icons/paste.svg", "edit-paste"},
        {cmd::EditDelete, ":/vorlan/icons/delete.svg", "edit-delete"},
        {0, nullptr, nullptr},
        {cmd::FilePrint, ":/vorlan/icons/print.svg", "document-print"},
        {0, nullptr, nullptr},
        {cmd::EditUndo, ":/vorlan/icons/undo.svg", "edit-undo"},
        {cmd::EditRedo, ":/vorlan/icons/redo.svg", "edit-redo"},
        {0, nullptr, nullptr},
        {cmd::InsertFacts, ":/vorlan/icons/facts.svg", nullptr},
        {cmd::InsertDimensions, ":/vorlan/icons/dimensions.svg", nullptr},
        {cmd::InsertRelationships, ":/vorlan/icons/relationships.svg", nullptr},
        {cmd::InsertLabels, ":/vorlan/icons/labels.svg", nullptr},
        {0, nullptr, nullptr},
        {cmd::SelectMode, ":/vorlan/icons/select.svg", nullptr},
        {cmd::ConnectMode, ":/vorlan/icons/connect.svg", nullptr},
    };
    return buttons;
}

// Looks the id up and translates at the moment of the call, so a translator installed later takes
// effect on the next call. Where no translation is found, translate() gives back the English
// source text. An unknown id gives an empty string rather than an error.
QString CommandPrompt(int id) {
    const auto it = CommandTexts().find(id);
    return it == CommandTexts().end()
               ? QString()
               : QCoreApplication::translate("vorlan::Command", it->second.prompt);
}

// Works like CommandPrompt, but has two ways to be empty: the id has no entry, or its entry has an
// empty tooltip, as with Bring to Front.
QString CommandTooltip(int id) {
    const auto it = CommandTexts().find(id);
    // The order of the tests matters: the end iterator must be ruled out before it->second is
    // read. The empty literal is caught here and so never reaches the translator.
    return it == CommandTexts().end() || *it->second.tooltip == '\0'
               ? QString()
               : QCoreApplication::translate("vorlan::Command", it->second.tooltip);
}

// Translates first and cuts afterwards, because the catalogue key is the whole literal, tab and
// hint included; a label cut off beforehand would not be found. If a translation has no tab, all
// of it is the label. The & that marks the mnemonic stays in.
QString ItemLabel(const char* text) {
    return QCoreApplication::translate("vorlan::Menu", text).section(QLatin1Char('\t'), 0, 0);
}

// Makes the same cut as ItemLabel but skips the translation, so the result is the same in every
// language and can serve for comparison. "Save &As...\tCtrl+Shift+S" gives "Save &As..." whatever
// language is set.
QString ItemSourceLabel(const char* text) {
    return QString::fromLatin1(text).section(QLatin1Char('\t'), 0, 0);
}

// Needs no cut, since the titles carry no tab. The context is the one the menu tables are marked
// with; another one would leave the titles in English.
QString PopupTitle(const char* title) {
    return QCoreApplication::translate("vorlan::Menu", title);
}

// Takes everything after the first tab, and is empty when there is no tab: "&Find...\tCtrl+F"
// gives "Ctrl+F", "Fit to page" gives nothing. It reads the source text, so a translation cannot
// change the key names that MenuKeyHint has to parse.
QString ItemKeyHint(const char* text) {
    return QString::fromLatin1(text).section(QLatin1Char('\t'), 1);
}

// Turns the hint into a key sequence, for example "Zoom &Out\tCtrl+-" into Ctrl with the minus
// key. An item without a hint leads to an empty string and so to an empty sequence.
QKeySequence MenuKeyHint(const char* text) {
    // Separators have a null text, so they may be passed in like other items.
    if (text == nullptr) {
        return QKeySequence();
    }
    QString hint = ItemKeyHint(text);
    // The Edit menu writes the key as DEL, while Qt's portable name for it is Del. The comparison
    // is exact, so other spellings go to the parser as they are.
    if (hint == QLatin1String("DEL")) {
        hint = QStringLiteral("Del");
    }
    // The hints are written with English key names, which is what PortableText expects; NativeText
    // would read them by the platform's and the language's own names.
    return QKeySequence(hint, QKeySequence::PortableText);
}

// Covers the six commands of the Model popup in DocumentMenu. IsFrameworkCommand asks this
// function too, so a new Model item needs a case only here; without it the command would count as
// one for the view.
bool IsModelCommand(int id) {
    switch (id) {
        case cmd::ModelCheck:
        case cmd::ModelExportSql:
        case cmd::ModelExportPicture:
        case cmd::ModelStarLayout:
        case cmd::ModelImportDatabase:
        case cmd::ModelImportSql:
            return true;
        default:
            return false;
    }
}

// Decides who gets a command: true keeps it with the frame and the application, false sends it to
// the view. Print, Print Preview and Fit to page are absent and so go to the view, while Print
// Setup is listed because it is also offered with no document open. Two ids of equal value among
// the cases would not compile.
bool IsFrameworkCommand(int id) {
    switch (id) {
        case cmd::FileNew:
        case cmd::FileOpen:
        case cmd::FileClose:
        case cmd::FileSave:
        case cmd::FileSaveAs:
        case cmd::FilePrintSetup:
        case cmd::AppExit:
        case cmd::WindowArrange:
        case cmd::WindowCascade:
        case cmd::WindowTile:
        case cmd::AppAbout:
        case cmd::Help:
        case cmd::ViewToolbar:
        case cmd::ViewStatusBar:
            return true;
        default:
            // The recent files are a range, not single cases, so they follow RecentFileCount. The
            // upper end is excluded: with a count of 4, FileMruFirst + 3 is a framework command
            // and FileMruFirst + 4 is not.
            return IsModelCommand(id) ||
                   (id >= cmd::FileMruFirst && id < cmd::FileMruFirst + RecentFileCount);
    }
}

}  // namespace vorlan
