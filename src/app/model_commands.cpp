/*
 * Turns export requests into files and runs the star layout. Each export command first asks for a
 * path and a format, then hands over to ExportSqlFile or ExportPictureFile, which show no dialogs
 * themselves. Failures travel back as text, with an empty string for success, and the command puts
 * that text into a warning box. The commands then return the path written, or an empty string.
 */
#include "app/model_commands.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <algorithm>

#include "app/file_names.h"
#include "export/export_diagram.h"
#include "layout/star_layout.h"
#include "model/vorlan_doc.h"
#include "persist/atomic_file.h"
#include "platform/message_box.h"
#include "platform/text_codec.h"
#include "sql/ddl_writer.h"
#include "sql/model_check.h"

namespace vorlan {

namespace {

// Only the file name of the title counts, without its folder and last suffix: "sales.v2.abc" with
// "sql" gives "sales.v2.sql". An empty base falls back to "diagram".
QString OfferedName(const QString& title, const char* extension) {
    const QString base = QFileInfo(title).completeBaseName();
    return (base.isEmpty() ? QStringLiteral("diagram") : base) + QLatin1Char('.') +
           QLatin1String(extension);
}

// The save dialog's filters for SQL, one per dialect, in the order of kAllDialects.
const char* const kSqlFilters[] = {"PostgreSQL (*.sql)", "MariaDB (*.sql)", "SQLite (*.sql)",
                                   "DuckDB (*.sql)"};

}  // namespace

// The model is checked for this dialect before the path is touched, so an Error finding leaves an
// existing file as it was. Findings of other severities do not stop the export.
QString ExportSqlFile(const VorlanDoc& document, const QString& path, SqlDialect dialect) {
    const CheckResult result = CheckModel(document, dialect);
    for (const Finding& f : result.findings) {
        if (f.severity == Severity::Error) {
            return FromLocal(f.message);
        }
    }
    // Reached only without an Error finding; CheckModel must supply a plan in that case, as it is
    // dereferenced here.
    const SaveResult saved =
        WriteFileAtomically(FileSystemPath(path), WriteDdl(*result.plan, dialect));
    return saved.ok ? QString() : FromLocal(saved.message);
}

QString ExportPictureFile(VorlanDoc& document, const QString& path, double scale) {
    ExportOptions options;
    options.scale = scale;
    const ExportResult result = ExportDiagram(document, FileSystemPath(path), options);
    return result.ok ? QString() : FromLocal(result.error);
}

QString ExportSqlCommand(QWidget* parent, const VorlanDoc& document, const QString& title) {
    QStringList filters;
    for (const char* f : kSqlFilters) {
        filters << QLatin1String(f);
    }
    // Preset to the first filter, so there is a valid choice even if the dialog leaves it alone.
    QString chosen = filters.first();
    const QString path =
        QFileDialog::getSaveFileName(parent, QObject::tr("Export SQL"), OfferedName(title, "sql"),
                                     filters.join(QStringLiteral(";;")), &chosen);
    if (path.isEmpty()) {
        return {};
    }
    // All four filters share *.sql, so the dialect comes from the filter's position, not the file
    // name: "SQLite (*.sql)" is index 2 and picks kAllDialects[2]. An unknown filter gives -1,
    // which is raised to 0.
    const SqlDialect dialect = kAllDialects[std::max<qsizetype>(0, filters.indexOf(chosen))];
    const QString error = ExportSqlFile(document, path, dialect);
    if (!error.isEmpty()) {
        ShowMessage(ToLocal(QObject::tr("The SQL was not written: %1").arg(error)),
                    MessageIcon::Warning, parent);
        return {};
    }
    return path;
}

QString ExportPictureCommand(QWidget* parent, VorlanDoc& document, const QString& title) {
    // Translated once: the chosen entry is told apart by these very texts.
    const QString svg = QObject::tr("SVG picture (*.svg)");
    const QString png = QObject::tr("PNG image (*.png)");
    const QString pdf = QObject::tr("PDF document (*.pdf)");
    QString chosen = svg;
    QString path = QFileDialog::getSaveFileName(
        parent, QObject::tr("Export Picture"), OfferedName(title, "svg"),
        QStringList{svg, png, pdf}.join(QStringLiteral(";;")), &chosen);
    if (path.isEmpty()) {
        return {};
    }
    // The type chosen in the dialog wins over a name typed without its extension.
    const QString extension = chosen == png   ? QStringLiteral(".png")
                              : chosen == pdf ? QStringLiteral(".pdf")
                                              : QStringLiteral(".svg");
    // With PNG chosen, "plan" becomes "plan.png" and "plan.svg" becomes "plan.svg.png", while
    // "PLAN.PNG" stays. The exporter goes by this ending.
    if (!path.endsWith(extension, Qt::CaseInsensitive)) {
        path += extension;
    }
    // Only PNG asks for a scale, from 0.1 to 64 with two decimals; the other formats keep 1.0.
    double scale = 1.0;
    if (chosen == png) {
        bool ok = false;
        scale = QInputDialog::getDouble(parent, QObject::tr("Export Picture"),
                                        QObject::tr("Pixels per diagram unit:"), 1.0, 0.1, 64.0, 2,
                                        &ok);
        // Cancelling the scale gives up the whole export, before anything is written.
        if (!ok) {
            return {};
        }
    }
    const QString error = ExportPictureFile(document, path, scale);
    if (!error.isEmpty()) {
        ShowMessage(ToLocal(QObject::tr("The picture was not written: %1").arg(error)),
                    MessageIcon::Warning, parent);
        return {};
    }
    return path;
}

void StarLayoutCommand(VorlanDoc& document) {
    // Only tables are tested for selection, so with nothing but labels selected the whole diagram
    // is laid out.
    const ItemList tables = document.GetTables();
    const bool selection =
        std::any_of(tables.begin(), tables.end(), [](const DiagramItem* t) { return t->selected; });
    ApplyLayoutPlan(document, PlanStarLayout(document, selection ? LayoutScope::Selection
                                                                 : LayoutScope::WholeDiagram));
}

}  // namespace vorlan
