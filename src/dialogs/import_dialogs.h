#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "import/classify.h"
#include "import/schema.h"
#include "import/source_address.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace vorlan {

// What the connection dialog asks for. The password lives only here and in the connection
// made with it: it is never written to the settings or any file.
struct ImportSourceChoice {
    import::SourceAddress address;
    std::string password;
    std::string schema;               // PostgreSQL schema or MariaDB database; empty: all
    std::vector<std::string> tables;  // empty: all
};

// Where the connection dialog keeps what was typed into it last (the source kind, file, host,
// port, database, user, service and schema; never the password): section "ImportSource" of
// the user profile.
inline constexpr const char* ImportSourceSection = "ImportSource";

// "Import from Database": a SQLite file, or a PostgreSQL or MariaDB server with host, port,
// database, user, password, schema and a table filter. It opens with what was accepted the
// last time, so that a mistyped name is corrected rather than everything typed again.
class ImportSourceDialog : public QDialog {
    Q_OBJECT

  public:
    explicit ImportSourceDialog(QWidget* parent = nullptr);
    ImportSourceChoice Choice() const;
    // Remembers the fields (not the password) in the profile, then closes.
    void accept() override;

    // The controls, for tests.
    QComboBox* kind;
    QLineEdit* file;
    QPushButton* browse;
    QLineEdit* host;
    QSpinBox* port;
    QLineEdit* database;
    QLineEdit* user;
    QLineEdit* password;
    QLineEdit* service;
    QLineEdit* schema;
    QLineEdit* tables;
    QPushButton* ok;
    QLabel* passwordNote;  // PostgreSQL's other ways to a password

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    // The Host field's hint: the socket forms differ by server.
    static QString PostgresHostHint();
    static QString MariaDbHostHint();
    void KindChanged();
    void UpdateOk();
    void Restore();
    void Remember() const;
    // Grows the dialog to the height its wrapped texts need at its width.
    void FitHeight();
};

// The classification before it is applied: each table's kind, changeable per table, and the
// import's notes so far.
class ImportReviewDialog : public QDialog {
    Q_OBJECT

  public:
    ImportReviewDialog(const import::Schema& schema, const std::vector<import::TableKind>& kinds,
                       const import::Report& report, QWidget* parent = nullptr);
    std::vector<import::TableKind> Kinds() const;

    QTableWidget* table;
};

}  // namespace vorlan
