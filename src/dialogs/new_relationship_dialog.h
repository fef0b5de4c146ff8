#pragma once

#include <QDialog>

#include "model/interfaces.h"

namespace vorlan {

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
