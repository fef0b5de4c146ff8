#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>

#include "platform/message_box.h"

namespace vorlan {
namespace {

int ShownLines(const char* text, bool keep) {
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "platform_tests";
        static char* argv[] = {name, nullptr};
        static QApplication app(argc, argv);
    }
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Vorlan"), QString::fromUtf8(text),
                    QMessageBox::Ok);
    if (keep) {
        KeepMessageLines(box);
    }
    box.show();
    QCoreApplication::processEvents();
    const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    return label == nullptr ? -1 : label->height() / QFontMetrics(label->font()).lineSpacing();
}

// The toolkit wraps a line wider than half the screen; a message laid out in two lines keeps
// its two lines, while one line too long for the screen is still wrapped.
TEST(MessageBox, KeepsTheLinesTheTextBreaksItself) {
    const char* twoLines =
        "The current Dimension has a primary key with the same name as another\n"
        "dimension's primary key.  All primary key names must be unique.";
    ASSERT_GT(ShownLines(twoLines, false), 2) << "the toolkit no longer wraps such lines";
    EXPECT_EQ(ShownLines(twoLines, true), 2);
    std::string words;
    for (int i = 0; i < 300; ++i) {
        words += "word ";
    }
    EXPECT_GT(ShownLines(words.c_str(), true), 1);
}

}  // namespace
}  // namespace vorlan
