#pragma once

// The Model menu's exports, SQL DDL and pictures of the whole diagram written by the same code
// as the headless --export, and its star layout.

#include <QString>

#include "model/column_type.h"

class QWidget;

namespace vorlan {

class VorlanDoc;

// Writes the DDL; an empty answer on success, else why not (the check's first error for the
// dialect, or the file's failure).
QString ExportSqlFile(const VorlanDoc& document, const QString& path, SqlDialect dialect);
// Writes SVG, PNG (at `scale` pixels a unit) or PDF, the format following the file name.
QString ExportPictureFile(VorlanDoc& document, const QString& path, double scale);

// The commands: a save dialog (the dialect or the file type chosen in it), then the export;
// a failure is told in a message box. `title` names the document for the file name offered.
// Each gives the path it wrote, or nothing when the user cancelled or it failed (and said so).
QString ExportSqlCommand(QWidget* parent, const VorlanDoc& document, const QString& title);
QString ExportPictureCommand(QWidget* parent, VorlanDoc& document, const QString& title);

// Star Layout: the selected tables (and selected labels) when any table is selected, else the
// whole diagram; one step of the history.
void StarLayoutCommand(VorlanDoc& document);

}  // namespace vorlan
