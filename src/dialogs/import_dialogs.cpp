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
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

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
    host->setPlaceholderText(tr("name, address or socket folder"));
    port = new QSpinBox(this);
    port->setRange(0, 65535);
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
    passwordNote_ =
        new QLabel(tr("Leave the password empty to use ~/.pgpass or the service file."), this);
    passwordNote_->setWordWrap(true);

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
    form->addRow(QString(), passwordNote_);
    form->addRow(tr("Service:"), service);
    form->addRow(tr("Schema:"), schema);
    form->addRow(tr("Tables:"), tables);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok = buttons->button(QDialogButtonBox::Ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(kind, &QComboBox::currentIndexChanged, this, [this] { KindChanged(); });
    for (QLineEdit* edit : {file, database, service}) {
        connect(edit, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
    }
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getOpenFileName(
            this, tr("SQLite Database"), file->text(),
            tr("SQLite databases (*.db *.sqlite *.sqlite3);;All files (*)"));
        if (!chosen.isEmpty()) {
            file->setText(chosen);
        }
    });
    KindChanged();
}

void ImportSourceDialog::KindChanged() {
    const auto chosen = SourceKind(kind->currentData().toInt());
    const bool isFile = chosen == SourceKind::SqliteFile;
    const bool isPostgres = chosen == SourceKind::PostgreSql;
    file->setEnabled(isFile);
    browse->setEnabled(isFile);
    for (QWidget* server : {static_cast<QWidget*>(host), static_cast<QWidget*>(port),
                            static_cast<QWidget*>(database), static_cast<QWidget*>(user),
                            static_cast<QWidget*>(password), static_cast<QWidget*>(schema)}) {
        server->setEnabled(!isFile);
    }
    service->setEnabled(isPostgres);
    passwordNote_->setVisible(isPostgres);
    UpdateOk();
}

void ImportSourceDialog::UpdateOk() {
    const auto chosen = SourceKind(kind->currentData().toInt());
    const bool ready =
        chosen == SourceKind::SqliteFile
            ? !file->text().trimmed().isEmpty()
            : !database->text().trimmed().isEmpty() ||
                  (chosen == SourceKind::PostgreSql && !service->text().trimmed().isEmpty());
    ok->setEnabled(ready);
}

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
        choice.password = password->text().toStdString();
        choice.schema = Text(schema);
    }
    for (const QString& name : tables->text().split(',', Qt::SkipEmptyParts)) {
        if (!name.trimmed().isEmpty()) {
            choice.tables.push_back(name.trimmed().toStdString());
        }
    }
    return choice;
}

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
    layout->addWidget(table, 3);
    layout->addWidget(notes, 1);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(560, 480);
}

std::vector<TableKind> ImportReviewDialog::Kinds() const {
    std::vector<TableKind> kinds;
    for (int row = 0; row < table->rowCount(); ++row) {
        const auto* choice = static_cast<QComboBox*>(table->cellWidget(row, 2));
        kinds.push_back(TableKind(choice->currentData().toInt()));
    }
    return kinds;
}

}  // namespace vorlan
