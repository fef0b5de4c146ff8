// The icons as the user sees them: the document icon's lettering inside its page at every
// size, and the toolbar legible on a light and on a dark palette.
#include <QAction>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTest>
#include <QToolBar>
#include <cmath>
#include <memory>

#include "app/command_table.h"
#include "app/main_frame.h"
#include "app/vorlan_app.h"
#include "app_test_support.h"

using namespace vorlan;

namespace {

double Luminance(QColor c) {
    auto channel = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double Contrast(QColor a, QColor b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Pixels of the icon, drawn on the window's colour, that stand out from it as text must.
int LegiblePixels(const QIcon& icon, QColor ground) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(ground);
    QPainter painter(&image);
    icon.paint(&painter, QRect(0, 0, 16, 16));
    painter.end();
    int count = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            count += Contrast(image.pixelColor(x, y), ground) >= 3.0 ? 1 : 0;
        }
    }
    return count;
}

QPalette Palette(QColor window, QColor text) {
    QPalette palette(window);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
        palette.setColor(role, text);
    }
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::Base, window);
    return palette;
}

}  // namespace

class IconsTest : public QObject {
    Q_OBJECT

  private slots:
    void init() { ResetTestProfile(); }

    void documentLetteringStaysOnThePage() {
        QSvgRenderer renderer(QStringLiteral(":/vorlan/icons/document.svg"));
        QVERIFY(renderer.isValid());
        for (const int size : {16, 24, 32, 48, 64, 96, 128, 256}) {
            QImage image(size, size, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            renderer.render(&painter, QRectF(0, 0, size, size));
            painter.end();
            // The page spans 6.5 to 25.5 of 32 across, its corner folded down to 7.5.
            const double unit = size / 32.0;
            int lettering = 0;
            for (int y = 0; y < size; ++y) {
                for (int x = 0; x < size; ++x) {
                    const QColor c = image.pixelColor(x, y);
                    if (c.alpha() < 128 || c.red() < 140 || c.green() > 100 || c.blue() > 100) {
                        continue;
                    }
                    ++lettering;
                    const double right = (y + 0.5) / unit < 7.5 ? 19.5 : 25.5;
                    QVERIFY2(x + 0.5 > 6.5 * unit && x + 0.5 < right * unit,
                             qPrintable(QStringLiteral("size %1: lettering at %2,%3 is off the "
                                                       "page")
                                            .arg(size)
                                            .arg(x)
                                            .arg(y)));
                }
            }
            QVERIFY2(lettering > 0, qPrintable(QStringLiteral("size %1: no lettering").arg(size)));
        }
    }

    // The lettering of the table buttons keeps clear of their frame at every size: the ring of
    // paper just inside the frame stays white. (Drawn in a font, it ran into the frame.)
    void tableButtonLetteringStaysInsideItsFrame() {
        for (const char* name : {"facts", "dimensions", "relationships"}) {
            QSvgRenderer renderer(QStringLiteral(":/vorlan/icons/%1.svg").arg(name));
            QVERIFY(renderer.isValid());
            for (const int size : {16, 24, 32, 48, 64, 128}) {
                QImage image(size, size, QImage::Format_ARGB32);
                image.fill(Qt::transparent);
                QPainter painter(&image);
                renderer.render(&painter, QRectF(0, 0, size, size));
                painter.end();
                // The frame's stroke ends at 1 and 15 across, 3 and 13 down (of 16); the ring is
                // the next 0.6 inside. Only pixels wholly within it count.
                const double unit = size / 16.0;
                const QRectF outer(1.05 * unit, 3.05 * unit, 13.9 * unit, 9.9 * unit);
                const QRectF inner =
                    outer.adjusted(0.6 * unit, 0.6 * unit, -0.6 * unit, -0.6 * unit);
                for (int y = 0; y < size; ++y) {
                    for (int x = 0; x < size; ++x) {
                        const QRectF pixel(x, y, 1, 1);
                        if (!outer.contains(pixel) || inner.intersects(pixel)) {
                            continue;
                        }
                        QVERIFY2(image.pixelColor(x, y).lightness() > 200,
                                 qPrintable(QStringLiteral("%1 at %2 px: lettering at %3,%4 "
                                                           "touches the frame")
                                                .arg(QString::fromLatin1(name))
                                                .arg(size)
                                                .arg(x)
                                                .arg(y)));
                    }
                }
            }
        }
    }

    // Every toolbar button stands out on a dark palette about as well as on a light one, and
    // follows a change of palette while the editor runs.
    void toolbarIsLegibleOnLightAndDarkPalettes() {
        auto app = std::make_unique<VorlanApp>();
        QVERIFY(app->InitInstance({QStringLiteral("vorlan")}, StartOptions{false, false}));
        MainFrame* frame = app->MainFrameWindow();
        const QPalette light = Palette(QColor(0xf0, 0xf0, 0xf0), Qt::black);
        const QPalette dark = Palette(QColor(0x20, 0x22, 0x25), QColor(0xee, 0xee, 0xee));
        std::map<int, int> onLight;
        for (const QPalette& palette : {light, dark}) {
            frame->setPalette(palette);
            const QColor ground = palette.color(QPalette::Window);
            const bool isDark = ground.lightness() < 128;
            if (qEnvironmentVariableIsSet("VORLAN_KEEP_PICTURES")) {
                frame->ToolBar()->grab().save(
                    QDir::temp().filePath(isDark ? QStringLiteral("vorlan-toolbar-dark.png")
                                                 : QStringLiteral("vorlan-toolbar-light.png")));
            }
            for (const ToolButtonDef& button : ToolbarButtons()) {
                if (button.id == 0) {
                    continue;
                }
                const int legible = LegiblePixels(frame->Action(button.id)->icon(), ground);
                if (!isDark) {
                    onLight[button.id] = legible;
                    QVERIFY2(legible >= 12, button.icon);
                } else {
                    QVERIFY2(legible >= 12 && legible * 2 >= onLight[button.id],
                             qPrintable(QStringLiteral("%1: %2 legible pixels on dark, %3 on "
                                                       "light")
                                            .arg(QString::fromLatin1(button.icon))
                                            .arg(legible)
                                            .arg(onLight[button.id])));
                }
            }
        }
    }
};

QTEST_MAIN(IconsTest)
#include "icons_qtest.moc"
