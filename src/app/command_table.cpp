#include "app/command_table.h"

#include <map>

#include "canvas/command_ids.h"

namespace vorlan {

namespace {

struct Texts {
    const char* prompt;
    const char* tooltip;
};

// Each command's status-bar prompt and tooltip.
const std::map<int, Texts>& CommandTexts() {
    static const std::map<int, Texts> texts = {
        {cmd::FileNew, {"Create a new document", "New"}},
        {cmd::FileOpen, {"Open an existing document", "Open"}},
        {cmd::FileClose, {"Close the active document", "Close"}},
        {cmd::FileSave, {"Save the active document", "Save"}},
        {cmd::FileSaveAs, {"Save the active document with a new name", "Save As"}},
        {cmd::FilePrintSetup, {"Change the printer and printing options", "Page Setup"}},
        {cmd::FilePrint, {"Print the active document", "Print"}},
        {cmd::FilePrintPreview, {"Display full pages", "Print Preview"}},
        {cmd::AppExit, {"Quit the application; prompts to save documents", "Exit"}},
        {cmd::FileMruFirst, {"Open this document", ""}},
        {cmd::FileMruFirst + 1, {"Open this document", ""}},
        {cmd::FileMruFirst + 2, {"Open this document", ""}},
        {cmd::FileMruFirst + 3, {"Open this document", ""}},
        {cmd::EditCut, {"Cut the selection and put it on the Clipboard", "Cut"}},
        {cmd::EditCopy, {"Copy the selection and put it on the Clipboard", "Copy"}},
        {cmd::EditPaste, {"Insert Clipboard contents", "Paste"}},
        {cmd::ViewToolbar, {"Show or hide the toolbar", "Toggle ToolBar"}},
        {cmd::ViewStatusBar, {"Show or hide the status bar", "Toggle StatusBar"}},
        {cmd::WindowCascade, {"Arrange windows so they overlap", "Cascade Windows"}},
        {cmd::WindowTile, {"Arrange windows as non-overlapping tiles", "Tile Windows"}},
        {cmd::WindowArrange, {"Arrange icons at the bottom of the window", "Arrange Icons"}},
        {cmd::AppAbout, {"Display program information, version number and copyright", "About"}},
        {cmd::InsertFacts, {"Display fact dialog box", "Facts"}},
        {cmd::InsertDimensions, {"Display dimension dialog box", "Dimensions"}},
        {cmd::InsertRelationships, {"Display relationship dialog box", "Relationships"}},
        {cmd::EditDelete, {"Delete selected items", "Delete"}},
        {cmd::SelectMode, {"Insert mode", "Insert Mode"}},
        {cmd::ConnectMode, {"Connect mode", "Connect Mode"}},
        {cmd::InsertLabels, {"Display text label dialog box", "Labels"}},
        {cmd::BringToFront, {"Bring object to foreground", ""}},
        {cmd::SendToBack, {"Send object to background", ""}},
        {cmd::CopyDiagram, {"Copy entire diagram to the clipboard", ""}},
        {cmd::SelectAll, {"Select all items", ""}},
        {cmd::FitToPage, {"Shrink or stretch the document to fit on one printed page", ""}},
        {cmd::Help, {"Help", "Help"}},
    };
    return texts;
}

PopupDef FilePopup(bool document) {
    PopupDef file{"&File", {{"&New\tCtrl+N", cmd::FileNew}, {"&Open...\tCtrl+O", cmd::FileOpen}}};
    if (document) {
        file.items.insert(file.items.end(), {{"&Close\tCtrl+W", cmd::FileClose},
                                             {"&Save\tCtrl+S", cmd::FileSave},
                                             {"Save &As...\tCtrl+Shift+S", cmd::FileSaveAs},
                                             {nullptr, 0},
                                             {"&Print...\tCtrl+P", cmd::FilePrint},
                                             {"Print Pre&view", cmd::FilePrintPreview},
                                             {"P&rint Setup...", cmd::FilePrintSetup},
                                             {"Fit to page", cmd::FitToPage}});
    } else {
        file.items.insert(file.items.end(),
                          {{nullptr, 0}, {"P&rint Setup...", cmd::FilePrintSetup}});
    }
    file.items.insert(file.items.end(), {{nullptr, 0},
                                         {"Recent File", cmd::FileMruFirst},
                                         {nullptr, 0},
                                         {"E&xit\tCtrl+Q", cmd::AppExit}});
    return file;
}

PopupDef ViewPopup() {
    return {"&View", {{"&Toolbar", cmd::ViewToolbar}, {"&Status Bar", cmd::ViewStatusBar}}};
}

PopupDef HelpPopup() {
    return {"&Help", {{"&About Pellumo...", cmd::AppAbout}, {"&Help ...", cmd::Help}}};
}

}  // namespace

const MenuDef& NoDocumentMenu() {
    static const MenuDef menu = {FilePopup(false), ViewPopup(), HelpPopup()};
    return menu;
}

const MenuDef& DocumentMenu() {
    static const MenuDef menu = {
        FilePopup(true),
        {"&Edit",
         {{"Cu&t\tCtrl+X", cmd::EditCut},
          {"&Copy\tCtrl+C", cmd::EditCopy},
          {"&Paste\tCtrl+V", cmd::EditPaste},
          {"&Delete\tDEL", cmd::EditDelete},
          {nullptr, 0},
          {"Copy Dia&gram", cmd::CopyDiagram},
          {nullptr, 0},
          {"Select &All\tCtrl+A", cmd::SelectAll}}},
        ViewPopup(),
        {"&Insert",
         {{"Facts...\tShift+F", cmd::InsertFacts},
          {"Dimensions...\tShift+D", cmd::InsertDimensions},
          {"Relationships...\tShift+R", cmd::InsertRelationships},
          {"Labels...\tShift+L", cmd::InsertLabels}}},
        {"&Mode",
         {{"&Select Mode\tShift+S", cmd::SelectMode},
          {"&Connect Mode\tShift+C", cmd::ConnectMode}}},
        {"&Window",
         {{"&Cascade", cmd::WindowCascade},
          {"&Tile", cmd::WindowTile},
          {"&Arrange Icons", cmd::WindowArrange}}},
        HelpPopup(),
    };
    return menu;
}

const std::vector<AcceleratorDef>& AcceleratorTable() {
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
    };
    return table;
}

const std::vector<ToolButtonDef>& ToolbarButtons() {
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

QString CommandPrompt(int id) {
    const auto it = CommandTexts().find(id);
    return it == CommandTexts().end() ? QString() : QString::fromLatin1(it->second.prompt);
}

QString CommandTooltip(int id) {
    const auto it = CommandTexts().find(id);
    return it == CommandTexts().end() ? QString() : QString::fromLatin1(it->second.tooltip);
}

QString ItemLabel(const char* text) {
    return QString::fromLatin1(text).section(QLatin1Char('\t'), 0, 0);
}

QString ItemKeyHint(const char* text) {
    return QString::fromLatin1(text).section(QLatin1Char('\t'), 1);
}

QKeySequence MenuKeyHint(const char* text) {
    if (text == nullptr) {
        return QKeySequence();
    }
    QString hint = ItemKeyHint(text);
    if (hint == QLatin1String("DEL")) {
        hint = QStringLiteral("Del");
    }
    return QKeySequence(hint, QKeySequence::PortableText);
}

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
            return id >= cmd::FileMruFirst && id < cmd::FileMruFirst + RecentFileCount;
    }
}

}  // namespace vorlan
