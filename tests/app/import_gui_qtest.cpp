// The import's dialogs and the reading off the UI thread.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/import_commands.h"
#include "app/import_runner.h"
#include "app_test_support.h"
#include "dialogs/import_dialogs.h"
#include "import/classify.h"
#include "model/table.h"
#include "model/vorlan_doc.h"
#include "platform/message_box.h"

using namespace vorlan;

namespace {

// A listener that takes connections into its queue and never answers.
class SilentServer {
  public:
    // The kernel completes a TCP connection for a listening socket even if accept() is never
    // called. A client therefore connects without error and then waits for a reply that does not
    // come, which is the state the cancel test needs.
    SilentServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // Loopback only, and the port stays 0 from the zeroed struct, so the system picks a free
        // one and test runs do not collide.
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd_, 8);
        // getsockname() reads this as the size of the buffer and fills in the port the system
        // chose, in network byte order.
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~SilentServer() { ::close(fd_); }
    int Port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace

// Qt Test runs each private slot as a case of its own, with init() before it. The cases set the
// dialogs' widgets directly and then check what the dialogs return, or call the import with a null
// parent window and act on its modal windows from timers.
class ImportGuiTest : public QObject {
    Q_OBJECT

  private slots:
    // Each case starts from an empty profile: the connection dialog remembers its fields.
    void init() { ResetTestProfile(); }

    // Walks one dialog through all three kinds of source in turn. The order matters: the fields
    // filled in for PostgreSQL are still there when MariaDB is chosen.
    void SourceDialogAsksForWhatTheSourceNeeds() {
        ImportSourceDialog dialog;
        // SQLite: a file, nothing of a server.
        QVERIFY(dialog.file->isEnabled());
        QVERIFY(!dialog.host->isEnabled());
        QVERIFY(!dialog.password->isEnabled());
        // Without a file path there is nothing to open, so OK waits for one.
        QVERIFY(!dialog.ok->isEnabled());
        dialog.file->setText("/data/dw.db");
        QVERIFY(dialog.ok->isEnabled());
        QCOMPARE(dialog.Choice().address.path, std::string("/data/dw.db"));

        // findText() gives -1 for an unknown label and would leave the box with no choice, so the
        // names here must match the dialog's labels exactly.
        dialog.kind->setCurrentIndex(dialog.kind->findText("PostgreSQL"));
        QVERIFY(!dialog.file->isEnabled());
        QVERIFY(dialog.service->isEnabled());
        QVERIFY(!dialog.ok->isEnabled());  // no database or service yet
        QCOMPARE(dialog.password->echoMode(), QLineEdit::Password);
        // The blanks around the path are deliberate: Choice() must return it trimmed, as
        // "/run/postgresql".
        dialog.host->setText(" /run/postgresql ");
        dialog.port->setValue(5433);
        dialog.database->setText("dw");
        dialog.user->setText("ann");
        dialog.password->setText("s3cret");
        dialog.schema->setText("sales");
        // Choice() splits this at the commas, trims each part and drops the empty ones: four parts
        // here, two names in the result.
        dialog.tables->setText("fact_sales, date_dim,,");
        QVERIFY(dialog.ok->isEnabled());
        const ImportSourceChoice choice = dialog.Choice();
        QCOMPARE(choice.address.kind, import::SourceKind::PostgreSql);
        QCOMPARE(choice.address.host, std::string("/run/postgresql"));
        QCOMPARE(choice.address.port, 5433);
        QCOMPARE(choice.address.user, std::string("ann"));
        QCOMPARE(choice.password, std::string("s3cret"));
        QCOMPARE(choice.schema, std::string("sales"));
        QCOMPARE(choice.tables, (std::vector<std::string>{"fact_sales", "date_dim"}));

        // The hint depends on the kind, as PostgreSQL is given the folder of its socket; the
        // MariaDB check below expects another text.
        QVERIFY(dialog.host->placeholderText().contains("socket folder"));

        dialog.kind->setCurrentIndex(dialog.kind->findText("MariaDB"));
        QVERIFY(!dialog.service->isEnabled());
        QVERIFY(dialog.Choice().address.service.empty());
        // MariaDB takes the socket file, or its folder.
        QVERIFY(dialog.host->placeholderText().contains("socket file"));
        QVERIFY(dialog.host->toolTip().contains("mysqld.sock"));
    }

    // Hints that say what a field takes are shown whole, for each kind of server.
    void SourceDialogHintsAreNotCut() {
        // The dialog has to be really shown, as its fields have their final widths only after the
        // layout has run.
        ImportSourceDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        for (const char* kind : {"PostgreSQL", "MariaDB"}) {
            dialog.kind->setCurrentIndex(dialog.kind->findText(kind));
            // Changing the kind changes the hints and may move the layout, so pending events are
            // handled before measuring.
            QCoreApplication::processEvents();
            for (QLineEdit* edit : {dialog.host, dialog.tables}) {
                // Compares the hint's width in the field's own font with the room the style leaves
                // inside the frame, which is less than the width of the widget.
                const int text = edit->fontMetrics().horizontalAdvance(edit->placeholderText());
                QStyleOptionFrame option;
                option.initFrom(edit);
                const QRect room =
                    edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
                QVERIFY2(room.width() >= text, qPrintable(QString("%1: \"%2\" needs %3 of %4 px")
                                                              .arg(kind)
                                                              .arg(edit->placeholderText())
                                                              .arg(text)
                                                              .arg(room.width())));
            }
        }
    }

    // The wrapped password note gets all its lines, however the dialog came to show it.
    void PasswordNoteIsShownWhole() {
        ImportSourceDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QLabel* note = dialog.passwordNote;
        QVERIFY(!note->isVisible());
        const int line = note->fontMetrics().lineSpacing();
        // The checks return from this lambda only, not from the test, so the caller has to ask
        // currentTestFailed() after each call.
        const auto shownWhole = [&](const char* when) {
            QCoreApplication::processEvents();
            QVERIFY2(note->isVisible(), when);
            // A wrapped label's height depends on its width, so the need is worked out for the
            // width it has now. At least two lines are demanded, as a note on one line would pass
            // the height check without proving anything about wrapping.
            const int need = note->heightForWidth(note->width());
            QVERIFY2(need >= 2 * line, qPrintable(QString("%1: the note is on one line, %2 px wide")
                                                      .arg(when)
                                                      .arg(note->width())));
            QVERIFY2(
                note->height() >= need,
                qPrintable(QString("%1: %2 of %3 px").arg(when).arg(note->height()).arg(need)));
            // The note must neither run into the service field below it nor push the layout beyond
            // the dialog's bottom edge.
            QVERIFY2(note->geometry().bottom() < dialog.service->geometry().top(), when);
            QVERIFY2(dialog.layout()->geometry().height() <= dialog.height(), when);
        };
        // Narrow enough for the note to wrap, as it does at the dialog's usual width.
        dialog.resize(dialog.minimumSizeHint().width(), dialog.height());
        // Lets the narrow width take effect while the note is still hidden, so that showing it is
        // what has to make the room.
        QCoreApplication::processEvents();
        dialog.kind->setCurrentIndex(dialog.kind->findText("PostgreSQL"));
        shownWhole("switched to PostgreSQL");
        if (QTest::currentTestFailed()) {
            return;
        }
        // Hiding the note and showing it again covers a layout that has already been sized once
        // with it.
        dialog.kind->setCurrentIndex(dialog.kind->findText("MariaDB"));
        QVERIFY(!note->isVisible());
        dialog.kind->setCurrentIndex(dialog.kind->findText("PostgreSQL"));
        shownWhole("switched back");
        if (QTest::currentTestFailed()) {
            return;
        }
        // Opening with PostgreSQL already chosen.
        dialog.accept();
        // Accepting stored PostgreSQL in the profile, so this dialog has the note from the start,
        // with no change of kind to set off a new layout.
        ImportSourceDialog again;
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QCOMPARE(again.kind->currentText(), QString("PostgreSQL"));
        // The lambda sees this new note but still measures the first dialog's fields, so the
        // height is checked directly here.
        note = again.passwordNote;
        QCoreApplication::processEvents();
        QVERIFY(note->height() >= note->heightForWidth(note->width()));
    }

    // After a failed import (a mistyped database) the next opening holds what was typed, and
    // the profile never holds the password.
    void SourceDialogRemembersAllButThePassword() {
        // An unusual text, so that finding it anywhere in the profile can only mean the password
        // was stored.
        const QString secret = QStringLiteral("pa55-w0rd-never-kept");
        {
            ImportSourceDialog first;
            first.kind->setCurrentIndex(first.kind->findText("MariaDB"));
            // The trailing blank is typed on purpose: the next opening shows the path without it.
            first.host->setText("/run/mysqld ");
            first.port->setValue(3307);
            first.database->setText("dw_typo");
            first.user->setText("ann");
            first.password->setText(secret);
            first.schema->setText("sales");
            first.tables->setText("fact_sales");
            // Goes through the button rather than accept(), so the case also proves that these
            // fields are enough to enable OK.
            first.ok->click();
            QCOMPARE(first.result(), int(QDialog::Accepted));
        }
        ImportSourceDialog second;
        QCOMPARE(second.kind->currentText(), QString("MariaDB"));
        QCOMPARE(second.host->text(), QString("/run/mysqld"));
        QCOMPARE(second.port->value(), 3307);
        QCOMPARE(second.database->text(), QString("dw_typo"));
        QCOMPARE(second.user->text(), QString("ann"));
        QCOMPARE(second.schema->text(), QString("sales"));
        QVERIFY(second.password->text().isEmpty());
        // The restored database name is enough for OK, even though the password has to be typed
        // again.
        QVERIFY(second.ok->isEnabled());
        QVERIFY(!second.service->isEnabled());  // the kind's own controls, as if chosen
        // Cancel keeps what the last accepted opening left.
        second.database->setText("other");
        second.reject();
        // A fresh dialog reads the profile anew: "other" was dropped by the cancel and "dw_typo"
        // is still there.
        QCOMPARE(ImportSourceDialog().database->text(), QString("dw_typo"));

        QSettings profile;
        profile.sync();
        // Looks at names and values both, so neither a key for the password nor its text under
        // some other key gets through.
        for (const QString& key : profile.allKeys()) {
            QVERIFY2(!key.contains("password", Qt::CaseInsensitive), qPrintable(key));
            QVERIFY2(!profile.value(key).toString().contains(secret), qPrintable(key));
        }
        // Reads the file itself as well. Finding "dw_typo" first shows that this is the file the
        // dialog wrote; without that, the missing password would prove nothing.
        QFile stored(profile.fileName());
        QVERIFY(stored.open(QIODevice::ReadOnly));
        const QByteArray bytes = stored.readAll();
        QVERIFY(bytes.contains("dw_typo"));
        QVERIFY(!bytes.contains(secret.toUtf8()));

        // A hand-edited profile with nonsense opens as a fresh dialog would.
        profile.setValue(QStringLiteral("ImportSource/Kind"), "oracle");
        // Ports end at 65535. A number beyond that is expected to fall back to 0, not to the
        // nearest valid port.
        profile.setValue(QStringLiteral("ImportSource/Port"), "99999");
        profile.sync();
        ImportSourceDialog edited;
        QCOMPARE(edited.kind->currentText(), QString("SQLite file"));
        QCOMPARE(edited.port->value(), 0);
        QVERIFY(!edited.host->isEnabled());
    }

    // Kinds go in and come out in the order of schema.tables, one row for each table. Column 0
    // holds the name, with its schema in front if there is one ("dw.date"), and column 2 the box
    // that chooses the kind.
    void ReviewShowsTheClassificationAndTakesChanges() {
        import::Schema schema;
        schema.tables.resize(3);
        schema.tables[0].name = "sales";
        schema.tables[1].name = "date";
        schema.tables[1].schema = "dw";
        schema.tables[2].name = "pairs";
        const std::vector<import::TableKind> kinds = {
            import::TableKind::Fact, import::TableKind::Dimension, import::TableKind::Bridge};
        import::Report report;
        report.Add("a note");
        ImportReviewDialog dialog(schema, kinds, report);
        QCOMPARE(dialog.table->rowCount(), 3);
        QCOMPARE(dialog.table->item(1, 0)->text(), QString("dw.date"));
        QVERIFY(dialog.Kinds() == kinds);
        // The cast is unchecked, so it relies on column 2 holding a combo box; the kind is looked
        // up by the number stored with each entry, not by its label.
        auto* choice = static_cast<QComboBox*>(dialog.table->cellWidget(0, 2));
        choice->setCurrentIndex(choice->findData(int(import::TableKind::Dimension)));
        // Kinds() reflects the boxes as they stand, before the dialog is accepted.
        QCOMPARE(dialog.Kinds()[0], import::TableKind::Dimension);
    }

    void ReadsOffTheUiThread() {
        QTemporaryDir dir;
        const QString path = dir.filePath("small.db");
        {
            // The connection is named, and its handle and query live in this block only:
            // removeDatabase() below needs both gone, or Qt warns that the connection is still in
            // use.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "make");
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec("CREATE TABLE d (id INTEGER PRIMARY KEY)"));
            QVERIFY(query.exec("CREATE TABLE e (id INTEGER PRIMARY KEY)"));
            db.close();
        }
        QSqlDatabase::removeDatabase("make");
        ImportSourceChoice choice;
        choice.address.path = path.toStdString();
        // Only the named table is read: "d" is left out, and without a note, since nobody asked
        // for it.
        choice.tables = {"e"};
        const ImportReading read = ReadImportSource(nullptr, choice);
        QCOMPARE(read.status, ImportReading::Status::Read);
        QCOMPARE(read.schema.tables.size(), size_t(1));
        QCOMPARE(read.schema.tables[0].name, std::string("e"));
        QVERIFY(read.report.notes.empty());

        // The Tables field's names that are not there are told with what is imported, or as
        // the failure when nothing is left.
        choice.tables = {"e", "nosuch"};
        const ImportReading partly = ReadImportSource(nullptr, choice);
        QCOMPARE(partly.status, ImportReading::Status::Read);
        QCOMPARE(partly.schema.tables.size(), size_t(1));
        QCOMPARE(partly.report.notes, std::vector<std::string>{"no table \"nosuch\" was found"});
        // Names are matched by case, so "E" does not find table "e". With no table left the
        // reading fails, and its error joins both notes with a semicolon.
        choice.tables = {"nosuch", "E"};
        const ImportReading none = ReadImportSource(nullptr, choice);
        QCOMPARE(none.status, ImportReading::Status::Failed);
        QVERIFY2(none.error.find("no table \"nosuch\" was found; no table \"E\" was found") !=
                     std::string::npos,
                 none.error.c_str());
        choice.tables.clear();

        // SQLite itself can create a missing file on opening it, so the reading has to report the
        // absent path instead of returning an empty schema.
        choice.address.path = dir.filePath("missing.db").toStdString();
        const ImportReading failed = ReadImportSource(nullptr, choice);
        QCOMPARE(failed.status, ImportReading::Status::Failed);
        QVERIFY(failed.error.find("no such file") != std::string::npos);
    }

    // The whole command: read, review (one table's kind changed there), import as one step.
    void ImportIsOneUndoStepWithTheReviewedKinds() {
#ifndef VORLAN_HAVE_DDL_IMPORT
        QSKIP("this build cannot read SQL scripts");
#endif
        QTemporaryDir dir;
        const QString path = dir.filePath("star.sql");
        QFile script(path);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // Each part of the script serves a check below: the two references become two
        // relationships, they make d1 and d2 dimensions, and the geometry column brings a note
        // about its type.
        script.write(
            "CREATE TABLE d1 (id int PRIMARY KEY, name text);\n"
            "CREATE TABLE d2 (id int PRIMARY KEY, shape geometry);\n"
            "CREATE TABLE f (d1_id int REFERENCES d1, d2_id int REFERENCES d2, qty int);\n");
        script.close();
        std::vector<std::string> messages;
        // Stands in for the message boxes, which would otherwise block the test, and keeps their
        // texts for the checks.
        SetMessageBoxHandler([&](const std::string& text, bool) {
            messages.push_back(text);
            return true;
        });
        // The review comes up modal after the reading: turn d2 into a fact there, which the
        // import corrects (d2 is referenced), and import.
        QTimer poll;
        // ImportIntoDiagram() does not return until the review is closed, so the review is handled
        // from a timer that runs in the dialog's event loop.
        QObject::connect(&poll, &QTimer::timeout, [&poll] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* review = dynamic_cast<ImportReviewDialog*>(widget);
                if (review != nullptr && review->isVisible()) {
                    // Stopped before accept(), so that no later tick handles the same review
                    // twice.
                    poll.stop();
                    // Row 1 is d2, as the rows follow the order of the tables in the script.
                    auto* kind = static_cast<QComboBox*>(review->table->cellWidget(1, 2));
                    kind->setCurrentIndex(kind->findData(int(import::TableKind::Fact)));
                    review->accept();
                }
            }
        });
        poll.start(20);
        CountersKept counters;
        VorlanDoc doc;
        auto* mine = doc.Add(std::make_unique<FactTable>());
        // A table that was there before, at a known place: the import must leave it where it is.
        mine->x = 700;
        ImportSourceChoice choice;
        choice.address.kind = import::SourceKind::SqlScript;
        choice.address.path = path.toStdString();
        const QString status = ImportIntoDiagram(nullptr, doc, choice);
        // The handler refers to the local messages, so it is removed before the first check that
        // could leave the test early.
        SetMessageBoxHandler({});
        QVERIFY2(status.startsWith("imported fact tables: 1, dimension tables: 2"),
                 qPrintable(status));
        // Three imported tables and the one already there. The status above counts two dimensions,
        // so d2 was turned back from the fact chosen in the review.
        QCOMPARE(doc.GetTables().size(), size_t(4));
        QCOMPARE(mine->x, 700);
        // Both notes, the corrected kind and the unknown type, arrive in a single box.
        QCOMPARE(messages.size(), size_t(1));
        QVERIFY(messages[0].find("d2 is referenced by other tables") != std::string::npos);
        QVERIFY(messages[0].find("\"geometry\"") != std::string::npos);
        QVERIFY(doc.CanUndo());
        QCOMPARE(doc.UndoName(), std::string("Import"));
        // One undo takes away all three tables and both relationships, leaving the table added by
        // hand; one redo brings them back.
        doc.Undo();
        QCOMPARE(doc.GetTables().size(), size_t(1));
        QVERIFY(doc.GetRelationships().empty());
        doc.Redo();
        QCOMPARE(doc.GetTables().size(), size_t(4));
        QCOMPARE(doc.GetRelationships().size(), size_t(2));
    }

    // A server that never answers keeps the window responsive, and Cancel ends the wait at once.
    void CancelEndsTheWaitForASilentServer() {
        // Declared first so that the socket stays open until the reading is over; a closed port
        // would refuse the connection and end the wait by itself.
        SilentServer silent;
        ImportSourceChoice choice;
        choice.address.kind = import::SourceKind::PostgreSql;
        choice.address.host = "127.0.0.1";
        choice.address.port = silent.Port();
        choice.address.database = "dw";
        // Runs while ReadImportSource() waits, which is possible only if that wait keeps handling
        // events. It fires once, so the progress dialog has to be visible within 300 ms.
        QTimer::singleShot(300, [] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* progress = qobject_cast<QProgressDialog*>(widget);
                    progress != nullptr && progress->isVisible()) {
                    progress->cancel();
                }
            }
        });
        QElapsedTimer timer;
        timer.start();
        const ImportReading read = ReadImportSource(nullptr, choice);
        // Cancelling has a status of its own, so that it is not taken for a failed connection.
        QCOMPARE(read.status, ImportReading::Status::Cancelled);
        // The connection would wait ten seconds for its timeout.
        QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
    }
};

// Supplies main() with the application object the widgets need. The moc include below is required
// because a Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(ImportGuiTest)
#include "import_gui_qtest.moc"
