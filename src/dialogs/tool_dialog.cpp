#include "dialogs/tool_dialog.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cmath>

namespace vorlan {

DialogUnits::DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int extent = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The platform rounded the average this way.
    baseX = std::max(1, (extent / 26 + 1) / 2);
    baseY = std::max(1, metrics.height());
}

int DialogUnits::ToX(int du) const {
    return static_cast<int>(std::lround(du * baseX / 4.0));
}

int DialogUnits::ToY(int du) const {
    return static_cast<int>(std::lround(du * baseY / 8.0));
}

QRect DialogUnits::ToPixels(int x, int y, int cx, int cy) const {
    const int left = ToX(x);
    const int top = ToY(y);
    // Edges are converted, not sizes, so that neighbouring controls stay flush.
    return QRect(left, top, ToX(x + cx) - left, ToY(y + cy) - top);
}

ToolDialog::ToolDialog(int resourceId, VorlanDoc& doc, const ViewPlacement& placement,
                       QWidget* parent)
    : QDialog(parent), document(doc), view(placement), resourceId_(resourceId), units_(font()) {
    setObjectName(QStringLiteral("idd%1").arg(resourceId));
}

namespace {

// The size a control needs so that its text is not cut off; 0 where the template decides.
QSize NeededSize(const QWidget* widget) {
    if (qobject_cast<const QAbstractButton*>(widget) != nullptr ||
        qobject_cast<const QLabel*>(widget) != nullptr) {
        return widget->sizeHint();
    }
    if (const auto* box = qobject_cast<const QGroupBox*>(widget)) {
        const QFontMetrics metrics(box->font());
        return QSize(metrics.horizontalAdvance(box->title()) + 2 * metrics.averageCharWidth(),
                     metrics.height());
    }
    if (qobject_cast<const QLineEdit*>(widget) != nullptr) {
        return QSize(0, widget->sizeHint().height());
    }
    return QSize(0, 0);
}

}  // namespace

void ToolDialog::ApplyTemplate(int cx, int cy, const std::vector<TemplateControl>& controls) {
    // Fonts and styles other than the template's may need more room than the units give;
    // widen the units evenly so that the proportions of the template are kept.
    double scaleX = 1.0;
    double scaleY = 1.0;
    for (const TemplateControl& c : controls) {
        const QRect px = units_.ToPixels(c.x, c.y, c.cx, c.cy);
        const QSize need = NeededSize(c.widget);
        if (px.width() > 0 && need.width() > px.width()) {
            scaleX = std::max(scaleX, double(need.width()) / px.width());
        }
        if (px.height() > 0 && need.height() > px.height()) {
            scaleY = std::max(scaleY, double(need.height()) / px.height());
        }
    }
    // A little slack so that rounding cannot take the last pixel again.
    if (scaleX > 1.0) {
        units_.baseX = units_.baseX * scaleX + 0.05;
    }
    if (scaleY > 1.0) {
        units_.baseY = units_.baseY * scaleY + 0.05;
    }

    QWidget* previous = nullptr;
    for (const TemplateControl& c : controls) {
        c.widget->setGeometry(units_.ToPixels(c.x, c.y, c.cx, c.cy));
        if ((c.widget->focusPolicy() & Qt::TabFocus) != 0) {
            if (previous != nullptr) {
                setTabOrder(previous, c.widget);
            }
            previous = c.widget;
        }
    }
    LinkLabelsToBoxes(controls);
    setFixedSize(units_.ToX(cx), units_.ToY(cy));
}

void LinkLabelsToBoxes(const std::vector<TemplateControl>& controls) {
    for (const TemplateControl& label : controls) {
        auto* text = qobject_cast<QLabel*>(label.widget);
        if (text == nullptr || text->buddy() != nullptr) {
            continue;
        }
        for (const TemplateControl& box : controls) {
            const bool input = qobject_cast<QAbstractButton*>(box.widget) == nullptr &&
                               qobject_cast<QLabel*>(box.widget) == nullptr &&
                               (box.widget->focusPolicy() & Qt::TabFocus) != 0;
            // The template's labels stand just above their boxes, flush left.
            const int gap = box.y - (label.y + label.cy);
            if (input && std::abs(box.x - label.x) <= 2 && gap >= 0 && gap <= 4) {
                text->setBuddy(box.widget);
                // Not every kind of box takes its name from its buddy.
                if (box.widget->accessibleName().isEmpty()) {
                    box.widget->setAccessibleName(text->text().remove(QLatin1Char('&')));
                }
                break;
            }
        }
    }
}

void ToolDialog::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool plain = event->modifiers() == Qt::NoModifier ||
                       (event->modifiers() == Qt::KeypadModifier && event->key() == Qt::Key_Enter);
    if (enter && plain) {
        if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
            if (button->isEnabled()) {
                button->click();
            }
        } else {
            accept();
        }
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace vorlan
