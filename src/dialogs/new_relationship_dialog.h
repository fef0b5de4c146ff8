#pragma once

#include <QDialog>
#include <QStringList>

#include "model/interfaces.h"

class QLabel;
class QPushButton;

namespace vorlan {

class Table;

// The question of connect mode when two dimension tables are joined: "1 : M", "M : N" or
// "Cancel". The caller sets both tables, runs it with exec() and reads result.
class NewRelationshipDialog : public QDialog {
    Q_OBJECT
  public:
    enum Answer : int32_t { OneToMany = 0, ManyToMany = 1, Cancelled = 2 };

    explicit NewRelationshipDialog(QWidget* parent = nullptr);

    const Table* sourceTable = nullptr;
    const Table* targetTable = nullptr;
    // 0 = "1 : M", 1 = "M : N", 2 = Cancel; the dialog's own end code carries no meaning.
    int32_t result = Cancelled;

    // The question for the tables set, as the prompt shows it.
    QString PromptText() const;

    QLabel* PromptLabel() const { return promptText_; }
    // The prompt's text as its text area breaks it into lines, each with its spaces.
    QStringList PromptLines() const;
    QPushButton* OneToManyButton() const { return oneToMany_; }
    QPushButton* ManyToManyButton() const { return manyToMany_; }
    QPushButton* CancelButton() const { return cancel_; }

  public slots:
    // Escape, the close box and "Cancel" all end here.
    void reject() override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void Finish(int32_t answer);

    QLabel* promptText_;
    QPushButton* oneToMany_;
    QPushButton* manyToMany_;
    QPushButton* cancel_;
};

// Asks the new-relationship question with the real dialog.
class DialogRelationshipPrompt : public RelationshipPrompt {
  public:
    explicit DialogRelationshipPrompt(QWidget* parent = nullptr) : parent_(parent) {}
    PromptAnswer AskNewRelationship(const DimensionTable& source,
                                    const DimensionTable& target) override;

  private:
    QWidget* parent_;
};

}  // namespace vorlan
