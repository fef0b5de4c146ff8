/*
 * Gives each command a fixed integer, as compile-time constants that can serve as case labels. The
 * values fall into two blocks, 32772 to 32836 and 57600 to 59393, and no value occurs twice.
 * Telling commands apart by number depends on that, so a new command needs a value that is not in
 * use yet.
 */
#pragma once

// Numeric command identities shared by menus, accelerators, toolbar buttons and the view.
namespace vorlan::cmd {

// Every value in the list is above 32767, so an id must travel in an int or an unsigned 16-bit
// type: in a signed 16-bit one 57600 would turn into -7936.
inline constexpr int FileNew = 57600;
inline constexpr int FileOpen = 57601;
inline constexpr int FileClose = 57602;
inline constexpr int FileSave = 57603;
inline constexpr int FileSaveAs = 57604;
inline constexpr int FilePrintSetup = 57606;
inline constexpr int FilePrint = 57607;
inline constexpr int FilePrintPreview = 57609;
// The next id in use is 57634, which leaves the numbers 57617 to 57633 free after this one.
inline constexpr int FileMruFirst = 57616;
// The order is not numeric: 57665 stands before 57634 and 57664 comes later, so look through the
// whole block before taking a number.
inline constexpr int AppExit = 57665;
inline constexpr int EditCopy = 57634;
inline constexpr int EditCut = 57635;
inline constexpr int EditPaste = 57637;
inline constexpr int WindowArrange = 57649;
inline constexpr int WindowCascade = 57650;
inline constexpr int WindowTile = 57651;
inline constexpr int AppAbout = 57664;
inline constexpr int ViewToolbar = 59392;
inline constexpr int ViewStatusBar = 59393;

inline constexpr int InsertFacts = 32772;
inline constexpr int InsertDimensions = 32773;
inline constexpr int InsertRelationships = 32774;
inline constexpr int EditDelete = 32776;
inline constexpr int SelectMode = 32777;
inline constexpr int ConnectMode = 32778;
inline constexpr int InsertLabels = 32779;
inline constexpr int BringToFront = 32788;
inline constexpr int SendToBack = 32789;
inline constexpr int CopyDiagram = 32790;
inline constexpr int MoveLeft = 32794;
inline constexpr int MoveUp = 32795;
inline constexpr int MoveRight = 32796;
inline constexpr int MoveDown = 32797;
inline constexpr int SelectAll = 32798;
inline constexpr int FitToPage = 32800;
inline constexpr int Help = 32801;
inline constexpr int EditUndo = 32810;
inline constexpr int EditRedo = 32811;
inline constexpr int ConvertToFact = 32812;
inline constexpr int ConvertToDimension = 32813;
inline constexpr int ModelCheck = 32820;
inline constexpr int ModelExportSql = 32821;
inline constexpr int ModelExportPicture = 32822;
inline constexpr int ModelStarLayout = 32823;
inline constexpr int ModelImportDatabase = 32824;
inline constexpr int ModelImportSql = 32825;
inline constexpr int ViewZoomIn = 32830;
inline constexpr int ViewZoomOut = 32831;
inline constexpr int ViewActualSize = 32832;
inline constexpr int ViewFitDiagram = 32833;
inline constexpr int ViewFitSelection = 32834;
inline constexpr int EditFind = 32835;
inline constexpr int ViewColumnTypes = 32836;

}  // namespace vorlan::cmd
