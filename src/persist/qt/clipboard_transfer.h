#pragma once

#include "model/geometry.h"

class QWidget;

namespace vorlan {

class VorlanDoc;
struct DrawResources;

// Registers the private clipboard format with the platform (once, at start-up).
void RegisterPrivateFormat();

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
    QWidget* owner_;
};

}  // namespace vorlan
