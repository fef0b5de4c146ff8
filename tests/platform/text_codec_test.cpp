#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <string>

#include "platform/draw_resources.h"
#include "platform/qt_draw_context.h"
#include "platform/text_codec.h"

namespace vorlan {
namespace {

// Model bytes as the user sees them: UTF-8 where valid, else Windows-1252.
TEST(TextCodec, ShowsUtf8OrElseWindows1252) {
    const struct {
        std::string bytes;
        const char* shown;  // UTF-8
    } cases[] = {
        {"Customer", "Customer"},
        {"Caf\xc3\xa9", "Caf\xc3\xa9"},
        {"Caf\xe9", "Caf\xc3\xa9"},
        {"\x80 \x8a \x9f", "\xe2\x82\xac \xc5\xa0 \xc5\xb8"},
        // Undefined in the code page: the control character of that value.
        {"\x81\x8d\x8f\x90\x9d", "\xc2\x81\xc2\x8d\xc2\x8f\xc2\x90\xc2\x9d"},
        // One bad byte makes the whole name single-byte, even its valid UTF-8.
        {"\xc3\xa9\xe9", "\xc3\x83\xc2\xa9\xc3\xa9"},
        {"\xc0\xaf", "\xc3\x80\xc2\xaf"},                  // overlong
        {"\xed\xa0\x80", "\xc3\xad\xc2\xa0\xe2\x82\xac"},  // a surrogate
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FromLocal(c.bytes).toUtf8().toStdString(), std::string(c.shown)) << c.bytes;
    }
    // A zero byte is part of the name, not its end.
    EXPECT_EQ(FromLocal(std::string("a\0\xe9", 3)), QString::fromUtf8("a\0\xc3\xa9", 4));
    // What the user types is stored as UTF-8.
    EXPECT_EQ(ToLocal(QString::fromUtf8("Caf\xc3\xa9 \xe2\x82\xac")), "Caf\xc3\xa9 \xe2\x82\xac");
}

// The canvas draws the single-byte name exactly as the same name in UTF-8.
TEST(TextCodec, CanvasDrawsSingleByteNamesAsTheirText) {
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "platform_tests";
        static char* argv[] = {name, nullptr};
        static QApplication app(argc, argv);
    }
    const DrawResources resources = CreateDrawResources();
    auto draw = [&](const std::string& text) {
        QImage image(80, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QtDrawContext dc(painter, resources, &image);
        dc.SelectFont(SharedFont::NormalFont);
        dc.DrawText(text, 0, 0, 80, 20, TextFlag::SingleLine);
        painter.end();
        return image;
    };
    const QImage utf8 = draw("Caf\xc3\xa9");
    EXPECT_EQ(draw("Caf\xe9"), utf8);
    EXPECT_NE(draw("Caf?"), utf8);
}

}  // namespace
}  // namespace vorlan
