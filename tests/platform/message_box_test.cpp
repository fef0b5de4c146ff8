#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "platform/message_box.h"

namespace vorlan {
namespace {

void EnsureApp() {
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "platform_tests";
        static char* argv[] = {name, nullptr};
        static QApplication app(argc, argv);
    }
}

int ShownLines(const char* text, bool keep) {
    EnsureApp();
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

// The question the program asks before deleting: Yes and No only, Yes the default, Escape
// answering No, the warning icon and the program's caption; the answer follows the button.
TEST(MessageBox, QuestionsOfferYesAndNoWithYesAsDefault) {
    EnsureApp();
    for (const bool pressYes : {true, false}) {
        SCOPED_TRACE(pressYes ? "yes" : "no");
        bool inspected = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) {
                ADD_FAILURE() << "the question is not the modal window";
                if (QWidget* modal = QApplication::activeModalWidget()) {
                    modal->close();  // rather than wait for ever
                }
                return;
            }
            inspected = true;
            EXPECT_EQ(box->windowTitle(), QStringLiteral("Vorlan"));
            EXPECT_EQ(box->text(), QStringLiteral("Delete the selected items?"));
            EXPECT_EQ(box->icon(), QMessageBox::Warning);
            EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
            EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Yes));
            EXPECT_EQ(box->escapeButton(), box->button(QMessageBox::No));
            box->button(pressYes ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        EXPECT_EQ(AskYesNo("Delete the selected items?"), pressYes);
        EXPECT_TRUE(inspected);
    }
}

}  // namespace
}  // namespace vorlan
