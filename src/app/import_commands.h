#pragma once

// The Model menu's imports: a database's catalog or a DDL script becomes tables of the active
// diagram, after the user has seen and possibly changed how each table is classified. The
// import is one undo step.

#include <QString>

#include "dialogs/import_dialogs.h"

class QWidget;

namespace vorlan {

class VorlanDoc;

// Reads the source (off the UI thread, with Cancel), shows the classification, and imports
// into the document. Returns the line for the status bar; empty when nothing was imported.
// Failures are told in a message box naming the cause.
QString ImportIntoDiagram(QWidget* parent, VorlanDoc& document, const ImportSourceChoice& choice);

// "Import from Database...": the connection dialog, then the import.
QString ImportDatabaseCommand(QWidget* parent, VorlanDoc& document);
// "Import SQL...": an open dialog for the script, then the import.
QString ImportSqlCommand(QWidget* parent, VorlanDoc& document);

}  // namespace vorlan
