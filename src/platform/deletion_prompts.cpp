/*
 * Each function here translates one fixed question, converts it to the local encoding that
 * AskYesNo takes, and returns the answer. Nothing is deleted or converted here: that is left to
 * the caller, on true. A null parent puts the box over the active window.
 */
#include "platform/deletion_prompts.h"

#include <QObject>

#include "platform/message_box.h"
#include "platform/text_codec.h"

namespace vorlan {

bool ConfirmDeleteTable(QWidget* parent) {
    return AskYesNo(
        ToLocal(QObject::tr(
            "Are you sure you want to delete the selected Table and all connected Relationships?")),
        parent);
}

bool ConfirmDeleteRelationship(QWidget* parent) {
    return AskYesNo(
        ToLocal(QObject::tr("Are you sure you want to delete the selected Relationship?")), parent);
}

bool ConfirmDeleteLabel(QWidget* parent) {
    return AskYesNo(ToLocal(QObject::tr("Are you sure you want to delete the selected Label?")),
                    parent);
}

bool ConfirmDeleteAttribute(QWidget* parent) {
    return AskYesNo(ToLocal(QObject::tr("Are you sure you want to delete the selected Attribute?")),
                    parent);
}

bool ConfirmDropPrimaryKey(QWidget* parent) {
    // The adjacent literals join into one source string, which is the key for its translation:
    // changing any piece of it loses the existing translations.
    return AskYesNo(ToLocal(QObject::tr("A fact table has no primary key: the dimension's primary "
                                        "key becomes a plain attribute, and the tables that show "
                                        "it as a foreign key lose that row. Convert the table?")),
                    parent);
}

bool ConfirmDeleteItems(QWidget* parent) {
    return AskYesNo(ToLocal(QObject::tr("Are you sure you want to delete the selected items?")),
                    parent);
}

}  // namespace vorlan
