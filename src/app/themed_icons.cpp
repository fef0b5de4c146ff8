#include "app/themed_icons.h"

#include <QFile>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QSvgRenderer>

namespace vorlan {

QByteArray RecolouredSvg(const QByteArray& svg, const QColor& ink) {
    QByteArray result = svg;
    return result.replace("\"currentColor\"", "\"" + ink.name(QColor::HexRgb).toLatin1() + "\"");
}

QIcon ThemedIcon(const char* themeName, const QString& resource, const QPalette& palette) {
    if (themeName != nullptr) {
        const QString name = QString::fromLatin1(themeName);
        if (QIcon::hasThemeIcon(name)) {
            return QIcon::fromTheme(name);
        }
    }
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) {
        return QIcon(resource);
    }
    QSvgRenderer renderer(RecolouredSvg(file.readAll(), palette.color(QPalette::ButtonText)));
    if (!renderer.isValid()) {
        return QIcon(resource);
    }
    // Drawn at the sizes toolbars and menus ask for, and twice that for dense screens; the
    // disabled look is made from these by the style.
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter, QRectF(0, 0, size, size));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace vorlan
