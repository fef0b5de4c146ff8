/*
 * Builds a small dialog in its constructor: a grid of an icon, two lines of text and an OK button
 * that closes it through accept(). The widgets are children of the dialog, so Qt deletes them with
 * it.
 */
#include "app/about_dialog.h"

#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

namespace vorlan {

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("About Pellumo"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("AppIcon"));
    icon->setPixmap(QIcon(QStringLiteral(":/vorlan/icons/vorlan.svg")).pixmap(32, 32));
    auto* version = new QLabel(tr("Pellumo Version 1.00"), this);
    version->setObjectName(QStringLiteral("VersionText"));
    auto* second = new QLabel(tr("Star-schema diagrams for data warehouses"), this);
    second->setObjectName(QStringLiteral("SecondLine"));
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QGridLayout(this);
    layout->setHorizontalSpacing(16);
    // The icon spans both text rows, so the two lines stand beside it.
    layout->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(version, 0, 1);
    layout->addWidget(second, 1, 1);
    layout->addWidget(ok, 0, 2, Qt::AlignTop);
    // Extra width goes to the text column and leaves OK at the right edge.
    layout->setColumnStretch(1, 1);
    setSizeGripEnabled(false);
}

}  // namespace vorlan
