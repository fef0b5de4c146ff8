/*
 * Builds the two dialogs of a database import: one collects the address of the source, the other
 * lists the tables and lets the user change how each is classified. In the source dialog the kind
 * box steers the rest: a change of kind enables the fields that fit, swaps the host hint and
 * decides again whether OK can be pressed. The constructor fills the fields from the profile
 * before it runs that step once, and accepting stores them before the dialog closes. Choice and
 * Kinds read the widgets directly, so they must be called while the dialog object still exists.
 */
#include "dialogs/import_dialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QSettings>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace vorlan {

namespace {

using import::SourceKind;
using import::TableKind;

std::string Text(const QLineEdit* edit) {
    return edit->text().trimmed().toStdString();
}

QString Q(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Widens the edit so that the longest of its hints shows whole: a hint cut off tells nothing.
void FitHints(QLineEdit* edit, const QStringList& hints) {
    const QFontMetrics metrics = edit->fontMetrics();
    // What the edit's own size adds around the text it is sized for.
    const int frame = edit->sizeHint().width() - metrics.horizontalAdvance(QLatin1Char('x')) * 17;
    int widest = 0;
    for (const QString& hint : hints) {
        widest = std::max(widest, metrics.horizontalAdvance(hint));
    }
    // With 10 pixels around the text and hints 120 and 180 wide, the minimum becomes 190. It is a
    // minimum only, so the layout can still make the field wider.
    edit->setMinimumWidth(widest + frame);
}

QString Key(const char* value) {
    return QStringLiteral("%1/%2").arg(QLatin1String(ImportSourceSection), QLatin1String(value));
}

// Kinds are kept by name, so that the profile does not depend on the order of the list.
struct KindName {
    SourceKind kind;
    const char* name;
};
// Restore and Remember both go through this table. A kind without an entry here would not be
// stored, and the name stored earlier would come back at the next opening.
constexpr KindName kKindNames[] = {{SourceKind::SqliteFile, "sqlite"},
                                   {SourceKind::PostgreSql, "postgresql"},
                                   {SourceKind::MariaDb, "mariadb"}};

}  // namespace

ImportSourceDialog::ImportSourceDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Import from Database"));
    kind = new QComboBox(this);
    kind->addItem(tr("SQLite file"), int(SourceKind::SqliteFile));
    kind->addItem(tr("PostgreSQL"), int(SourceKind::PostgreSql));
    kind->addItem(tr("MariaDB"), int(SourceKind::MariaDb));
    file = new QLineEdit(this);
    browse = new QPushButton(tr("Browse..."), this);
    host = new QLineEdit(this);
    port = new QSpinBox(this);
    port->setRange(0, 65535);
    // A spin box shows this text in place of its minimum, so "default" stands for port 0, and
    // Choice hands on 0 for it.
    port->setSpecialValueText(tr("default"));
    database = new QLineEdit(this);
    user = new QLineEdit(this);
    password = new QLineEdit(this);
    password->setEchoMode(QLineEdit::Password);
    service = new QLineEdit(this);
    schema = new QLineEdit(this);
    schema->setPlaceholderText(tr("all"));
    tables = new QLineEdit(this);
    tables->setPlaceholderText(tr("all; or names separated by commas"));
    FitHints(tables, {tables->placeholderText()});
    // Both hints are measured now, because KindChanged swaps them later without fitting the width
    // again.
    FitHints(host, {PostgresHostHint(), MariaDbHostHint()});
    passwordNote =
        new QLabel(tr("Leave the password empty to use ~/.pgpass or the service file."), this);
    passwordNote->setWordWrap(true);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(file);
    fileRow->addWidget(browse);
    auto* form = new QFormLayout;
    form->addRow(tr("Source:"), kind);
    form->addRow(tr("File:"), fileRow);
    form->addRow(tr("Host:"), host);
    form->addRow(tr("Port:"), port);
    form->addRow(tr("Database:"), database);
    form->addRow(tr("User:"), user);
    form->addRow(tr("Password:"), password);
    form->addRow(QString(), passwordNote);
    form->addRow(tr("Service:"), service);
    form->addRow(tr("Schema:"), schema);
    form->addRow(tr("Tables:"), tables);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok = buttons->button(QDialogButtonBox::Ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // accept is virtual, so this connection reaches the override below and the fields are
    // remembered.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(kind, &QComboBox::currentIndexChanged, this, [this] { KindChanged(); });
    // Besides the kind, these three texts are all that UpdateOk looks at; a further field in its
    // test needs a connection here too.
    for (QLineEdit* edit : {file, database, service}) {
        connect(edit, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
    }
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getOpenFileName(
            this, tr("SQLite Database"), file->text(),
            tr("SQLite databases (*.db *.sqlite *.sqlite3);;All files (*)"));
        // An empty name means that the file dialog was cancelled; the path typed before then
        // stays.
        if (!chosen.isEmpty()) {
            file->setText(chosen);
        }
    });
    // The order matters: KindChanged judges OK by the restored texts. It is called outright
    // because Restore sends no index change when the kind stays at the first entry.
    Restore();
    KindChanged();
}

QString ImportSourceDialog::PostgresHostHint() {
    return tr("name, address or socket folder");
}

QString ImportSourceDialog::MariaDbHostHint() {
    return tr("name, address, socket file or its folder");
}

void ImportSourceDialog::accept() {
    // Must come before the base call, which ends the dialog. Cancel goes through reject instead
    // and leaves the profile as it was.
    Remember();
    QDialog::accept();
}

namespace {

// One list serves both reading and writing, so a field added here is stored and restored alike.
// The table filter is not in it and starts empty at each opening.
std::vector<std::pair<QLineEdit*, const char*>> RememberedEdits(const ImportSourceDialog& d) {
    return {{d.file, "File"}, {d.host, "Host"},       {d.database, "Database"},
            {d.user, "User"}, {d.service, "Service"}, {d.schema, "Schema"}};
}

}  // namespace

void ImportSourceDialog::Restore() {
    QSettings profile;
    const QString stored = profile.value(Key("Kind")).toString();
    // A missing or unknown name matches no entry and leaves the box on its first item, the SQLite
    // file.
    for (const KindName& known : kKindNames) {
        if (stored == QLatin1String(known.name)) {
            kind->setCurrentIndex(kind->findData(int(known.kind)));
        }
    }
    for (const auto& [edit, value] : RememberedEdits(*this)) {
        edit->setText(profile.value(Key(value)).toString());
    }
    // A hand-edited profile may hold anything: only a port in range is taken.
    bool isNumber = false;
    const int storedPort = profile.value(Key("Port")).toInt(&isNumber);
    // A missing value leaves isNumber false and the spin box at 0; 70000 is a number but lies
    // above the maximum of 65535, so it is dropped too.
    if (isNumber && storedPort >= port->minimum() && storedPort <= port->maximum()) {
        port->setValue(storedPort);
    }
}

void ImportSourceDialog::Remember() const {
    QSettings profile;
    const auto chosen = SourceKind(kind->currentData().toInt());
    for (const KindName& known : kKindNames) {
        if (known.kind == chosen) {
            profile.setValue(Key("Kind"), QLatin1String(known.name));
        }
    }
    for (const auto& [edit, value] : RememberedEdits(*this)) {
        // As Choice takes them: a file name is used as typed, the rest trimmed.
        profile.setValue(Key(value), edit == file ? edit->text() : edit->text().trimmed());
    }
    // Port 0 is stored as well, so that a return to "default" replaces an earlier number.
    profile.setValue(Key("Port"), port->value());
    profile.sync();  // an unwritable profile only loses the fields: nothing to tell the user
}

void ImportSourceDialog::FitHeight() {
    // A top-level window takes its layout's minimum height, which leaves a wrapped label one
    // line; the height for the width counts all its lines.
    QLayout* box = layout();
    // Brings the layout up to date before it is measured, since KindChanged may just have shown or
    // hidden the note.
    box->activate();
    if (!box->hasHeightForWidth()) {
        return;
    }
    // The minimum follows the need both up and down, but the window itself only grows: at a height
    // of 400, a need of 450 makes it 450, and a need of 350 leaves it at 400.
    const int need = box->totalHeightForWidth(width());
    setMinimumHeight(need);
    if (height() < need) {
        resize(width(), need);
    }
}

void ImportSourceDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The wrapped lines depend on the width alone. The test also ends the round that FitHeight
    // starts, because its own resize keeps the width.
    if (event->size().width() != event->oldSize().width()) {
        FitHeight();
    }
}

void ImportSourceDialog::KindChanged() {
    const auto chosen = SourceKind(kind->currentData().toInt());
    const bool isFile = chosen == SourceKind::SqliteFile;
    const bool isPostgres = chosen == SourceKind::PostgreSql;
    // Disabled fields keep their text, so switching to another kind and back loses nothing; Choice
    // therefore has to pick by kind and not by what is filled in.
    file->setEnabled(isFile);
    browse->setEnabled(isFile);
    for (QWidget* server : {static_cast<QWidget*>(host), static_cast<QWidget*>(port),
                            static_cast<QWidget*>(database), static_cast<QWidget*>(user),
                            static_cast<QWidget*>(password), static_cast<QWidget*>(schema)}) {
        server->setEnabled(!isFile);
    }
    service->setEnabled(isPostgres);
    passwordNote->setVisible(isPostgres);
    if (chosen == SourceKind::MariaDb) {
        host->setPlaceholderText(MariaDbHostHint());
        host->setToolTip(tr("A folder stands for the file mysqld.sock in it."));
    } else {
        host->setPlaceholderText(PostgresHostHint());
        host->setToolTip(QString());
    }
    // Before the dialog is shown its width is not settled; resizeEvent does the fitting later.
    if (isVisible()) {
        FitHeight();
    }
    UpdateOk();
}

// A SQLite source needs a file name, MariaDB a database, and PostgreSQL a database or a service.
// With only the service filled in, OK is on for PostgreSQL and goes off when the kind changes to
// MariaDB. Blanks alone count as empty.
void ImportSourceDialog::UpdateOk() {
    const auto chosen = SourceKind(kind->currentData().toInt());
    const bool ready =
        chosen == SourceKind::SqliteFile
            ? !file->text().trimmed().isEmpty()
            : !database->text().trimmed().isEmpty() ||
                  (chosen == SourceKind::PostgreSql && !service->text().trimmed().isEmpty());
    ok->setEnabled(ready);
}

// Fields that do not belong to the chosen kind stay at their defaults in the result, whatever
// their widgets still hold.
ImportSourceChoice ImportSourceDialog::Choice() const {
    ImportSourceChoice choice;
    choice.address.kind = SourceKind(kind->currentData().toInt());
    if (choice.address.kind == SourceKind::SqliteFile) {
        choice.address.path = file->text().toStdString();
    } else {
        choice.address.host = Text(host);
        choice.address.port = port->value();
        choice.address.database = Text(database);
        choice.address.user = Text(user);
        if (choice.address.kind == SourceKind::PostgreSql) {
            choice.address.service = Text(service);
        }
        // Not trimmed, unlike the fields around it, since blanks can be part of a password.
        choice.password = password->text().toStdString();
        choice.schema = Text(schema);
    }
    // "a, ,b," gives a and b: the split drops the empty end, and the test below drops the part
    // made of blanks. If nothing is left the list stays empty, which means all tables.
    for (const QString& name : tables->text().split(',', Qt::SkipEmptyParts)) {
        if (!name.trimmed().isEmpty()) {
            choice.tables.push_back(name.trimmed().toStdString());
        }
    }
    return choice;
}

// `kinds` must hold an entry for each table of the schema, in the same order, because it is read
// by the table's index without a check.
ImportReviewDialog::ImportReviewDialog(const import::Schema& schema,
                                       const std::vector<TableKind>& kinds,
                                       const import::Report& report, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(tr("Import"));
    table = new QTableWidget(int(schema.tables.size()), 3, this);
    table->setHorizontalHeaderLabels({tr("Table"), tr("Columns"), tr("Kind")});
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (size_t i = 0; i < schema.tables.size(); ++i) {
        const import::TableDef& def = schema.tables[i];
        table->setItem(int(i), 0, new QTableWidgetItem(Q(import::QualifiedName(def))));
        table->setItem(int(i), 1, new QTableWidgetItem(QString::number(def.columns.size())));
        auto* choice = new QComboBox(table);
        choice->addItem(tr("Fact"), int(TableKind::Fact));
        choice->addItem(tr("Dimension"), int(TableKind::Dimension));
        choice->addItem(tr("Bridge (many-to-many)"), int(TableKind::Bridge));
        // The kind is found by the value stored with the item, so the order of the entries above
        // is free to change.
        choice->setCurrentIndex(choice->findData(int(kinds[i])));
        table->setCellWidget(int(i), 2, choice);
    }
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table->resizeColumnToContents(2);
    auto* notes = new QPlainTextEdit(this);
    notes->setReadOnly(true);
    QString text;
    for (const std::string& note : report.notes) {
        text += Q(note) + '\n';
    }
    notes->setPlainText(text);
    notes->setVisible(!report.notes.empty());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("Import"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Check how each table is imported:"), this));
    // Spare height is shared 3 to 1 with the notes; when there are none, their box is hidden and
    // the table gets it all.
    layout->addWidget(table, 3);
    layout->addWidget(notes, 1);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(560, 480);
}

// Entry i belongs to table i of the schema, as the constructor made the rows in that order. The
// cast relies on the combo box it put into column 2 of each row; another widget there would break
// it.
std::vector<TableKind> ImportReviewDialog::Kinds() const {
    std::vector<TableKind> kinds;
    for (int row = 0; row < table->rowCount(); ++row) {
        const auto* choice = static_cast<QComboBox*>(table->cellWidget(row, 2));
        kinds.push_back(TableKind(choice->currentData().toInt()));
    }
    return kinds;
}

}  // namespace vorlan
