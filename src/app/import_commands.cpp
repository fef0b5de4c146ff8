/*
 * Takes a database or SQL script from the user's choice to tables in the diagram. Both menu
 * commands only build an ImportSourceChoice and pass it to ImportIntoDiagram, which reads the
 * source, resolves foreign keys, lets the user review the table kinds and then builds. The
 * document is not touched until the review is accepted, so leaving at an earlier step returns an
 * empty text and changes nothing.
 */
#include "app/import_commands.h"

#include <QFileDialog>

#include "app/file_names.h"
#include "app/import_runner.h"
#include "import/to_diagram.h"
#include "model/vorlan_doc.h"
#include "platform/message_box.h"
#include "platform/text_codec.h"

namespace vorlan {

QString ImportIntoDiagram(QWidget* parent, VorlanDoc& document, const ImportSourceChoice& choice) {
    ImportReading read = ReadImportSource(parent, choice);
    // The user's own cancel needs no message, unlike a failure.
    if (read.status == ImportReading::Status::Cancelled) {
        return QString();
    }
    if (read.status == ImportReading::Status::Failed) {
        ShowMessage(read.error, MessageIcon::Warning, parent);
        return QString();
    }
    if (read.schema.tables.empty()) {
        ShowMessage(ToLocal(QObject::tr("%1 holds no tables to import.")
                                .arg(FromLocal(import::DescribeSource(choice.address)))),
                    MessageIcon::Information, parent);
        return QString();
    }
    // Resolved once, before the review: the classification shown and the import below work from
    // the same resolution.
    const import::Resolution resolution = import::ResolveForeignKeys(read.schema, read.report);
    ImportReviewDialog review(read.schema, import::ClassifyTables(read.schema, resolution),
                              read.report, parent);
    if (review.exec() != QDialog::Accepted) {
        return QString();
    }
    const std::vector<import::TableKind> kinds = review.Kinds();
    import::Report built;
    import::BuildSummary summary;
    // The lambda fills locals by reference, and the notes are read right after this call, so the
    // edit has to run before it returns.
    document.EditAddItems("Import", [&] {
        summary = import::ImportWithKinds(read.schema, resolution, kinds, document, built);
    });
    // What building adds to the notes the review showed (types outside the set, changed
    // kinds) is worth a look before the user goes on.
    if (built.notes.size() > 1) {
        std::string text = ToLocal(QObject::tr("The import has notes:")) + "\n";
        for (size_t i = 0; i + 1 < built.notes.size(); ++i) {
            text += "\n" + built.notes[i];
        }
        ShowMessage(text, MessageIcon::Information, parent);
    }
    return FromLocal(built.notes.back());
}

QString ImportDatabaseCommand(QWidget* parent, VorlanDoc& document) {
    ImportSourceDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted) {
        return QString();
    }
    ImportSourceChoice choice = dialog.Choice();
    // Only a file source has its path converted here; other kinds keep their address as entered.
    if (choice.address.kind == import::SourceKind::SqliteFile) {
        choice.address.path = FileSystemPath(QString::fromStdString(choice.address.path));
    }
    return ImportIntoDiagram(parent, document, choice);
}

QString ImportSqlCommand(QWidget* parent, VorlanDoc& document) {
    const QString path =
        QFileDialog::getOpenFileName(parent, QObject::tr("Import SQL"), QString(),
                                     QObject::tr("SQL scripts (*.sql);;All files (*)"));
    if (path.isEmpty()) {
        return QString();
    }
    ImportSourceChoice choice;
    choice.address.kind = import::SourceKind::SqlScript;
    choice.address.path = FileSystemPath(path);
    return ImportIntoDiagram(parent, document, choice);
}

}  // namespace vorlan
