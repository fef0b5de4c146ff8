#pragma once

class QPrinter;

namespace vorlan {

class VorlanDoc;
struct AppState;

// Prints the document on one page as the view's printing does, without a dialog.
// False when nothing was printed (for instance an empty document without fit to page).
bool PrintDocumentTo(VorlanDoc& document, AppState& app, QPrinter& printer);

}  // namespace vorlan
