#pragma once

#include <QString>

#include "model/geometry.h"

class QWidget;

namespace vorlan {

class VorlanDoc;
struct DrawResources;

// The name under which every running copy of the program finds the others' items.
inline constexpr char kPrivateFormatName[] = "Vorlan-Clipboard-Format-Zounds--- Drink Sprite! Huh?";
// The picture offered beside the items, for other programs.
inline constexpr char kSvgMimeType[] = "image/svg+xml";

// Registers the private clipboard format with the platform (once, at start-up).
void RegisterPrivateFormat();
// The MIME type through which Qt offers the private format under its exact name.
const QString& PrivateClipboardFormat();

// Carries out one Copy, Cut or Paste of a view over the system clipboard.
class ClipboardTransfer {
  public:
    // canvasOrigin: the client position of canvas point (0, 0) in the view that runs the command.
    ClipboardTransfer(VorlanDoc& document, Point canvasOrigin, const DrawResources& resources,
                      QWidget* owner = nullptr);
    ~ClipboardTransfer();

    void Copy();
    void Cut();
    void Paste();

    // Set when Copy handed the private format over.
    bool copied = false;

  private:
    VorlanDoc& document_;
    Point canvasOrigin_;
    const DrawResources& resources_;
    // Qt's clipboard needs no owner window; kept for the platforms whose clipboard does.
    [[maybe_unused]] QWidget* owner_;
};

}  // namespace vorlan
