#pragma once

#include <vector>

#include <QDialog>
#include <initializer_list>

class QKeyEvent;

namespace vorlan {

class VorlanDoc;
class ViewPlacement;

// One control of a dialog template: its place and size in dialog units.
struct TemplateControl {
    QWidget* widget;
    int x;
    int y;
    int cx;
    int cy;
};

// Makes each static text that stands just above a list or edit box in the template that box's
// buddy, so that assistive technology names the box by it and its mnemonic reaches the box.
void LinkLabelsToBoxes(const std::vector<TemplateControl>& controls);

// Dialog units of a font: a horizontal unit is a quarter of the average width of the Latin
// letters, a vertical one an eighth of the character height.
struct DialogUnits {
    explicit DialogUnits(const QFont& font);
    int ToX(int du) const;
    int ToY(int du) const;
    QRect ToPixels(int x, int y, int cx, int cy) const;

    double baseX;
    double baseY;
};

// The common base of the editing dialogs: modal, every change goes into the model at once,
// so how the dialog ends does not matter to its caller.
class ToolDialog : public QDialog {
  public:
    ToolDialog(int resourceId, VorlanDoc& document, const ViewPlacement& view,
               QWidget* parent = nullptr);

    int ResourceId() const { return resourceId_; }
    // The units the controls were placed with, after any widening for the style's needs.
    const DialogUnits& Units() const { return units_; }

  protected:
    // Places the controls by their template rectangles and chains the tab order in template
    // order. The units grow evenly when some control's text would not fit otherwise.
    void ApplyTemplate(int cx, int cy, const std::vector<TemplateControl>& controls);

    // Enter presses the focused push button, or else ends the dialog through accept().
    void keyPressEvent(QKeyEvent* event) override;

    VorlanDoc& document;
    const ViewPlacement& view;

  private:
    int resourceId_;
    DialogUnits units_;
};

}  // namespace vorlan
