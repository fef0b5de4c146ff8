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

// A message naming a deep path: the whole text shows inside the box, and the box inside the
// screen, at every path length. The suite runs again on a small and on a wide screen, where
// the toolkit caps the box's width differently.
TEST(MessageBox, ShowsLongPathsWholeAndWrapped) {
    EnsureApp();
    for (const int depth : {1, 8, 40}) {
        SCOPED_TRACE(depth);
        QString path = QStringLiteral("/home/someone");
        for (int i = 0; i < depth; ++i) {
            path += QStringLiteral("/a-rather-long-folder-name-%1").arg(i);
        }
        const std::string text =
            (path + QStringLiteral("/sales.pmo is cut short or is not a Vorlan document."))
                .toStdString();
        bool inspected = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) {
                ADD_FAILURE() << "the message is not the modal window";
                return;
            }
            inspected = true;
            const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text().toStdString(), text);
            const QRect screen = box->screen()->availableGeometry();
            EXPECT_LE(box->width(), screen.width());
            EXPECT_LE(label->geometry().right(), box->contentsRect().right());
            // Laid out at the label's width, every line fits it and all lines fit its height.
            const QRect needed = QFontMetrics(label->font())
                                     .boundingRect(QRect(0, 0, label->width(), 100000),
                                                   Qt::TextWordWrap, label->text());
            EXPECT_LE(needed.width(), label->width());
            EXPECT_LE(needed.height(), label->height());
            box->button(QMessageBox::Ok)->click();
        });
        ShowMessage(text);
        EXPECT_TRUE(inspected);
    }
}

}  // namespace
}  // namespace vorlan
