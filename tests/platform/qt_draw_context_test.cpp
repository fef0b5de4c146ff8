#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/draw_resources.h"
#include "platform/qt_draw_context.h"
#include "platform/text_codec.h"

namespace vorlan {
namespace {

// One application object for the whole process, whichever test needs it first.
void EnsureApplication() {
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "platform_tests";
        static char* argv[] = {name, nullptr};
        static QApplication app(argc, argv);
    }
}

// A white image with a painter and a drawing context over it.
struct Canvas {
    QImage image;
    DrawResources resources;
    QPainter painter;
    QtDrawContext dc;

    explicit Canvas(int w = 60, int h = 60)
        : image((EnsureApplication(), QImage(w, h, QImage::Format_RGB32))),
          resources(CreateDrawResources()),
          painter((image.fill(Qt::white), &image)),
          dc(painter, resources, &image) {}

    QImage Done() {
        painter.end();
        return image;
    }
};

bool Black(const QImage& image, int x, int y) {
    return (image.pixel(x, y) & 0xffffff) == 0;
}

bool White(const QImage& image, int x, int y) {
    return (image.pixel(x, y) & 0xffffff) == 0xffffff;
}

TEST(QtDrawContext, FontCellHeightsAreTheAskedOnes) {
    Canvas canvas;
    canvas.dc.SelectFont(SharedFont::NormalFont);
    EXPECT_EQ(canvas.dc.FontCellHeight(), 12);
    canvas.dc.SelectFont(SharedFont::BoldFont);
    EXPECT_EQ(canvas.dc.FontCellHeight(), 12);
    canvas.dc.SelectFont(SharedFont::PrintFont);
    const int32_t print = canvas.dc.FontCellHeight();
    EXPECT_LE(print, 8);
    EXPECT_GE(print, 6);
    EXPECT_EQ(QFontInfo(canvas.resources.BoldFont).weight(), QFont::Bold);
}

TEST(QtDrawContext, RectangleOutlineCoversLeftToRightMinusOne) {
    Canvas canvas;
    canvas.dc.SelectStock(StockObject::BlackPen);
    canvas.dc.SelectStock(StockObject::WhiteBrush);
    canvas.dc.Rectangle(10, 10, 20, 30);
    const QImage img = canvas.Done();
    EXPECT_TRUE(Black(img, 10, 15));
    EXPECT_TRUE(Black(img, 19, 15));
    EXPECT_TRUE(White(img, 20, 15));
    EXPECT_TRUE(White(img, 9, 15));
    EXPECT_TRUE(Black(img, 15, 10));
    EXPECT_TRUE(Black(img, 15, 29));
    EXPECT_TRUE(White(img, 15, 30));
    EXPECT_TRUE(White(img, 15, 20));  // the white brush inside
}

// A selection dot: the ellipse of a 4 x 4 box, filled, and nothing outside the box; the
// thick pen's frame is two pixels wide, on the frame's pixel and the one outside it.
TEST(QtDrawContext, DotsStayInTheirBoxAndTheThickFrameIsTwoPixels) {
    Canvas canvas;
    canvas.dc.SelectStock(StockObject::BlackPen);
    canvas.dc.SelectStock(StockObject::BlackBrush);
    canvas.dc.Ellipse(8, 18, 12, 22);
    canvas.dc.SelectPen(SharedPen::ThickPen);
    canvas.dc.SelectStock(StockObject::WhiteBrush);
    canvas.dc.Rectangle(40, 40, 60, 60);
    const QImage img = canvas.Done();
    for (int y = 16; y < 24; ++y) {
        for (int x = 6; x < 14; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            if (x < 8 || x > 11 || y < 18 || y > 21) {
                EXPECT_TRUE(White(img, x, y));
            }
        }
    }
    EXPECT_TRUE(Black(img, 9, 19) && Black(img, 10, 20));
    EXPECT_TRUE(White(img, 38, 50) && Black(img, 39, 50) && Black(img, 40, 50));
    EXPECT_TRUE(White(img, 41, 50) && White(img, 50, 50));
    EXPECT_TRUE(Black(img, 50, 39) && Black(img, 50, 40) && White(img, 50, 41));
}

TEST(QtDrawContext, ScaledFarDownTheThickFrameKeepsAPixel) {
    // A fitted view of a large diagram: fact frames must stay as dark as dimension frames.
    EnsureApplication();
    const DrawResources resources = CreateDrawResources();
    for (const qreal scale : {0.05, 0.1, 0.3, 0.5, 1.0}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(scale, scale);
        {
            QtDrawContext dc(painter, resources, &image);
            dc.SelectStock(StockObject::WhiteBrush);
            dc.SelectPen(SharedPen::ThickPen);
            dc.Rectangle(int(20 / scale), 0, int(20 / scale) + 1000, 1000);
        }
        painter.end();
        // The frame's left edge runs down at x = 20; halfway down it is black, not grey.
        const int middle = std::min(50, int(500 * scale));
        EXPECT_TRUE(Black(image, 19, middle) || Black(image, 20, middle))
            << std::hex << image.pixel(19, middle) << " " << image.pixel(20, middle);
        if (scale >= 1.0) {
            EXPECT_TRUE(Black(image, 19, middle) && Black(image, 20, middle));  // two pixels
        }
    }
}

TEST(QtDrawContext, LinesLeaveOutTheirLastPixel) {
    Canvas canvas;
    canvas.dc.SelectStock(StockObject::BlackPen);
    canvas.dc.MoveTo(5, 5);
    canvas.dc.LineTo(15, 5);
    canvas.dc.LineTo(15, 25);
    canvas.dc.SelectPen(SharedPen::RedPen);
    canvas.dc.MoveTo(30, 40);
    canvas.dc.LineTo(40, 40);
    const QImage img = canvas.Done();
    EXPECT_TRUE(Black(img, 5, 5));
    EXPECT_TRUE(Black(img, 14, 5));
    EXPECT_TRUE(Black(img, 15, 5));  // drawn as the first pixel of the second line
    EXPECT_TRUE(Black(img, 15, 24));
    EXPECT_TRUE(White(img, 15, 25));
    EXPECT_EQ(img.pixel(30, 40) & 0xffffff, 0xff0000u);
    EXPECT_EQ(img.pixel(39, 40) & 0xffffff, 0xff0000u);
    EXPECT_TRUE(White(img, 40, 40));
}

// On a picture of two device pixels per pixel, one-pixel lines and frames cover both device
// pixels of the pixel they cover at one device pixel per pixel, as a fill of it does; the
// thick pen is twice as wide as they are, as it is at one device pixel per pixel.
TEST(QtDrawContext, OnePixelLinesScaleWithHighDensityPictures) {
    EnsureApplication();
    QImage image(120, 120, QImage::Format_RGB32);
    image.setDevicePixelRatio(2);
    image.fill(Qt::white);
    DrawResources resources = CreateDrawResources();
    {
        QPainter painter(&image);
        QtDrawContext dc(painter, resources, &image);
        dc.SelectStock(StockObject::BlackPen);
        dc.SelectStock(StockObject::HollowBrush);
        dc.Rectangle(10, 10, 20, 30);
        dc.SelectPen(SharedPen::RedPen);
        dc.MoveTo(30, 40);
        dc.LineTo(40, 40);
        dc.SelectPen(SharedPen::ThickPen);
        dc.MoveTo(5, 50);
        dc.LineTo(5, 55);
        dc.FillRect(10, 45, 11, 46, kBlack);  // reference: one pixel filled
    }
    auto covered = [&image](int x, int y) { return (image.pixel(x, y) & 0xffffff) != 0xffffff; };
    // The fill of pixel (10, 45): device pixels 20 and 21, rows 90 and 91.
    EXPECT_TRUE(covered(20, 90) && covered(21, 91));
    EXPECT_FALSE(covered(19, 90) || covered(22, 90));
    // Left frame edge on pixel 10, right on 19, top on 10, bottom on 29: the same device pixels.
    for (int dx : {20, 21, 38, 39}) {
        EXPECT_TRUE(covered(dx, 40)) << dx;
    }
    for (int dx : {19, 22, 37, 40}) {
        EXPECT_FALSE(covered(dx, 40)) << dx;
    }
    for (int dy : {20, 21, 58, 59}) {
        EXPECT_TRUE(covered(30, dy)) << dy;
    }
    for (int dy : {19, 22, 57, 60}) {
        EXPECT_FALSE(covered(30, dy)) << dy;
    }
    // The red line on row 40, pixels 30 to 39.
    EXPECT_EQ(image.pixel(60, 80) & 0xffffff, 0xff0000u);
    EXPECT_EQ(image.pixel(79, 81) & 0xffffff, 0xff0000u);
    EXPECT_FALSE(covered(60, 79) || covered(60, 82) || covered(80, 80));
    // The thick pen: four device pixels across.
    int thick = 0;
    for (int dx = 0; dx < 20; ++dx) {
        thick += covered(dx, 104) ? 1 : 0;
    }
    EXPECT_EQ(thick, 4);
}

TEST(QtDrawContext, FillAndWindowOriginAndAnisotropicMapping) {
    Canvas canvas(100, 100);
    canvas.dc.SetTextMapping();
    canvas.dc.SetWindowOrigin(200, 100);  // canvas point (250, 150) lands at pixel (50, 50)
    canvas.dc.FillRect(250, 150, 252, 152, kBlack);
    canvas.dc.SetAnisotropicMapping();
    canvas.dc.SetWindowOrigin(0, 0);
    canvas.dc.SetWindowExtent(10, 20);
    canvas.dc.SetViewportExtent(20, 20);  // x doubled, y unchanged
    canvas.dc.FillRect(1, 1, 2, 2, Rgb{0, 0, 255});
    const QImage img = canvas.Done();
    EXPECT_TRUE(Black(img, 50, 50));
    EXPECT_TRUE(Black(img, 51, 51));
    EXPECT_TRUE(White(img, 52, 50));
    EXPECT_TRUE(White(img, 49, 50));
    EXPECT_EQ(img.pixel(2, 1) & 0xffffff, 0x0000ffu);
    EXPECT_EQ(img.pixel(3, 1) & 0xffffff, 0x0000ffu);
    EXPECT_TRUE(White(img, 4, 1));
    EXPECT_TRUE(White(img, 2, 2));
}

TEST(QtDrawContext, TextIsClippedToItsRectangleUnderTheWindowOrigin) {
    struct Case {
        const char* what;
        std::string text;
        uint32_t flags;
        int32_t shift;
    };
    const uint32_t line = TextFlag::SingleLine | TextFlag::VCenter;
    const Case cases[] = {
        {"short line", std::string(20, 'W'), line, 0},
        {"short line, scrolled", std::string(20, 'W'), line, 100},
        {"centred line", std::string(20, 'W'), line | TextFlag::Center, 0},
        {"long line", std::string(300, 'W'), line, 100},
        {"wrapped text", "WWW WWW WWW\r\nWWW\tWWW WWW WWW WWW WWW WWW",
         TextFlag::WordBreak | TextFlag::ExpandTabs, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Canvas canvas(120, 60);
        canvas.dc.SetWindowOrigin(c.shift, 0);
        canvas.dc.SelectFont(SharedFont::BoldFont);
        canvas.dc.DrawText(c.text, 10 + c.shift, 10, 50 + c.shift, 30, c.flags);
        const QImage img = canvas.Done();
        bool inside = false;
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                const bool in = x >= 10 && x < 50 && y >= 10 && y < 30;
                if (!White(img, x, y)) {
                    ASSERT_TRUE(in) << x << "," << y;
                    inside = true;
                }
            }
        }
        EXPECT_TRUE(inside);
    }
}

// Texts past the length from which only the box's part is laid out.
std::string LongLines() {
    std::string text;
    for (int k = 0; text.size() < 40000; ++k) {
        text += "Line " + std::to_string(k) + "\twith words\r\n";
    }
    return text;
}

std::string OneParagraph() {
    std::string text;
    for (int k = 0; text.size() < 40000; ++k) {
        text += "word" + std::to_string(k % 97) + (k % 13 == 0 ? "\t" : " ");
    }
    return text;
}

// What Qt shows of the whole text in the box: the part drawn must come out the same.
QImage WholeText(const std::string& bytes, QRect box, int qtFlags) {
    Canvas canvas(box.right() + 20, box.bottom() + 20);
    canvas.painter.setFont(canvas.resources.NormalFont);
    QString text = FromLocal(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    canvas.painter.setBackgroundMode(Qt::OpaqueMode);
    canvas.painter.drawText(box, qtFlags, text);
    return canvas.Done();
}

TEST(QtDrawContext, LongTextsShowInTheirBoxAsWholeTextsDo) {
    const uint32_t flags = TextFlag::WordBreak | TextFlag::ExpandTabs;
    const int qtFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextExpandTabs;
    const std::string lines = LongLines();
    const std::string paragraph = OneParagraph();
    std::string changedLate = paragraph;  // differs only far below any box
    changedLate[changedLate.size() - 10] = 'X';
    std::string changedEarly = paragraph;  // differs in the first line
    changedEarly[1] = 'X';
    const struct {
        const char* what;
        const std::string* text;
        QRect box;
    } cases[] = {
        {"lines, narrow box", &lines, QRect(5, 5, 60, 100)},
        {"lines, wide box", &lines, QRect(5, 5, 200, 140)},
        {"paragraph, narrow box", &paragraph, QRect(5, 5, 60, 100)},
        {"paragraph, same box moved", &paragraph, QRect(25, 15, 60, 100)},
        {"paragraph, wide box", &paragraph, QRect(5, 5, 200, 140)},
        {"paragraph, taller box", &paragraph, QRect(5, 5, 200, 400)},
        {"changed below the box", &changedLate, QRect(5, 5, 200, 140)},
        {"changed in the box", &changedEarly, QRect(5, 5, 200, 140)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Canvas canvas(c.box.right() + 20, c.box.bottom() + 20);
        canvas.dc.SelectFont(SharedFont::NormalFont);
        canvas.dc.DrawText(*c.text, c.box.left(), c.box.top(), c.box.right() + 1,
                           c.box.bottom() + 1, flags);
        const QImage drawn = canvas.Done();
        EXPECT_TRUE(drawn == WholeText(*c.text, c.box, qtFlags));
    }
}

// Run only by the next test, in a process of its own: paints a label's worth of box with
// the text given in the environment's size, then moves it and paints again.
TEST(QtDrawContext, DISABLED_PaintsOneBigText) {
    const char* size = std::getenv("VORLAN_BIG_TEXT_BYTES");
    ASSERT_NE(size, nullptr);
    std::string text;
    for (int k = 0; text.size() < std::strtoull(size, nullptr, 10); ++k) {
        text += "Line " + std::to_string(k) + " of a long pasted text with several words\n";
    }
    for (int moved = 0; moved < 2; ++moved) {
        Canvas canvas(400, 400);
        canvas.dc.SelectFont(SharedFont::NormalFont);
        canvas.dc.DrawText(text, 20 + moved, 20, 170 + moved, 170,
                           TextFlag::WordBreak | TextFlag::ExpandTabs);
        const QImage drawn = canvas.Done();
        int inked = 0;
        for (int y = 20; y < 170; ++y) {
            for (int x = 20 + moved; x < 170 + moved; ++x) {
                inked += White(drawn, x, y) ? 0 : 1;
            }
        }
        EXPECT_GT(inked, 100);
    }
}

double PeakMegabytesPainting(size_t bytes) {
    const pid_t child = fork();
    if (child == 0) {
        setenv("VORLAN_BIG_TEXT_BYTES", std::to_string(bytes).c_str(), 1);
        setenv("ASAN_OPTIONS", "quarantine_size_mb=0:detect_leaks=0", 1);
        execl("/proc/self/exe", "platform_tests", "--gtest_also_run_disabled_tests",
              "--gtest_filter=QtDrawContext.DISABLED_PaintsOneBigText", nullptr);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << bytes;
    return double(usage.ru_maxrss) / 1024.0;
}

// A 10 MB text in a small box costs a few times its size, not the layout of all of it.
TEST(QtDrawContext, ABigTextInASmallBoxCostsLittleMemory) {
    const double small = PeakMegabytesPainting(1000);
    const double big = PeakMegabytesPainting(size_t{10} << 20);
    EXPECT_LT(big - small, 120.0) << big << " MB against " << small << " MB";
}

TEST(QtDrawContext, RectVisibleFollowsTheMapping) {
    Canvas canvas(100, 100);
    EXPECT_TRUE(canvas.dc.RectVisible(90, 90, 120, 120));
    EXPECT_FALSE(canvas.dc.RectVisible(150, 0, 160, 10));
    canvas.dc.SetWindowOrigin(100, 0);
    EXPECT_TRUE(canvas.dc.RectVisible(150, 0, 160, 10));
    EXPECT_FALSE(canvas.dc.RectVisible(0, 0, 50, 50));
    canvas.Done();
}

// A clip set before drawing (one band of a tall picture) narrows what counts as visible, and
// text outside it is left out while text across its edge is cut at it.
TEST(QtDrawContext, ClipSetBeforeDrawingNarrowsTheVisibleArea) {
    Canvas canvas(100, 100);
    canvas.painter.setClipRect(QRect(0, 40, 100, 20));
    EXPECT_FALSE(canvas.dc.RectVisible(0, 0, 100, 30));
    EXPECT_FALSE(canvas.dc.RectVisible(0, 70, 100, 90));
    EXPECT_TRUE(canvas.dc.RectVisible(0, 30, 100, 45));
    canvas.dc.SelectFont(SharedFont::BoldFont);
    for (int top : {0, 12, 24, 36, 48, 60, 72, 84}) {
        canvas.dc.DrawText("MMMMMMMM", 0, top, 100, top + 12, TextFlag::SingleLine);
    }
    const QImage img = canvas.Done();
    auto darkRows = [&img](int from, int to) {
        int dark = 0;
        for (int y = from; y < to; ++y) {
            for (int x = 0; x < img.width(); ++x) {
                dark += qGray(img.pixel(x, y)) < 128 ? 1 : 0;
            }
        }
        return dark;
    };
    EXPECT_EQ(darkRows(0, 40), 0);
    EXPECT_GT(darkRows(40, 60), 0);
    EXPECT_EQ(darkRows(60, 100), 0);
}

}  // namespace
}  // namespace vorlan
