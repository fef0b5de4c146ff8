#include "dialogs/new_relationship_dialog.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>

#include "model/table.h"
#include "platform/text_codec.h"

namespace vorlan {

namespace {

// The dialog's base units: layout positions are given in quarters of the average character
// width and eighths of the character height of the dialog's font.
struct DialogUnits {
    int charWidth;
    int charHeight;

    explicit DialogUnits(const QFont& font) {
        const QFontMetrics fm(font);
        const int alphabet = fm.horizontalAdvance(
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        charWidth = std::max(1, (alphabet / 26 + 1) / 2);
        charHeight = std::max(1, fm.height());
    }
    // Rounded like the platform's multiply-divide.
    int X(int du) const { return (du * charWidth + 2) / 4; }
    int Y(int du) const { return (du * charHeight + 4) / 8; }
    QRect Rect(int x, int y, int w, int h) const { return QRect(X(x), Y(y), X(w), Y(h)); }
};

// Breaks the text into lines no wider than `width`: between words where it can, and inside a
// word that is longer than a line (a table name without spaces), which a label's own word wrap
// would let run past the right edge. Returns the height the lines take.
qreal LayOutPrompt(QTextLayout& layout, int width) {
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const qreal leading = QFontMetricsF(layout.font()).leading();
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height() + leading;
    }
    layout.endLayout();
    return y - (layout.lineCount() > 0 ? leading : 0);
}

// A plain-text label that wraps like LayOutPrompt; what does not fit below is cut off.
class WrappingLabel : public QLabel {
  public:
    using QLabel::QLabel;

    int heightForWidth(int width) const override {
        const QMargins margins = contentsMargins();
        QTextLayout layout(text(), font());
        const qreal height = LayOutPrompt(layout, width - margins.left() - margins.right());
        return static_cast<int>(std::ceil(height)) + margins.top() + margins.bottom();
    }

  protected:
    void paintEvent(QPaintEvent* event) override {
        QFrame::paintEvent(event);
        const QRect area = contentsRect();
        QTextLayout layout(text(), font());
        LayOutPrompt(layout, area.width());
        QPainter painter(this);
        painter.setClipRect(area);
        painter.setPen(palette().color(foregroundRole()));
        layout.draw(&painter, area.topLeft());
    }
};

}  // namespace

NewRelationshipDialog::NewRelationshipDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QObject::tr("Create new relationship?"));
    setModal(true);
    const DialogUnits du(font());
    setFixedSize(du.X(164), du.Y(71));

    // Created in tab order: the first tab stop, "1 : M", is also the default button.
    oneToMany_ = new QPushButton(QObject::tr("1 : M"), this);
    oneToMany_->setGeometry(du.Rect(7, 50, 50, 14));
    oneToMany_->setAutoDefault(true);
    oneToMany_->setDefault(true);
    manyToMany_ = new QPushButton(QObject::tr("M : N"), this);
    manyToMany_->setGeometry(du.Rect(57, 50, 50, 14));
    manyToMany_->setAutoDefault(true);
    cancel_ = new QPushButton(QObject::tr("Cancel"), this);
    cancel_->setGeometry(du.Rect(107, 50, 50, 14));
    cancel_->setAutoDefault(true);

    promptText_ = new WrappingLabel(QObject::tr("Create new relationship?"), this);
    promptText_->setGeometry(du.Rect(7, 7, 150, 28));
    // Table names are shown as they are, never read as markup.
    promptText_->setTextFormat(Qt::PlainText);
    promptText_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    promptText_->setWordWrap(true);

    connect(oneToMany_, &QPushButton::clicked, this, [this] { Finish(OneToMany); });
    connect(manyToMany_, &QPushButton::clicked, this, [this] { Finish(ManyToMany); });
    connect(cancel_, &QPushButton::clicked, this, &NewRelationshipDialog::reject);
}

QString NewRelationshipDialog::PromptText() const {
    if (sourceTable == nullptr || targetTable == nullptr) {
        return QObject::tr("Create new relationship?");
    }
    return QObject::tr("Create new relationship from %1 to %2?")
        .arg(FromLocal(sourceTable->name), FromLocal(targetTable->name));
}

QStringList NewRelationshipDialog::PromptLines() const {
    const QString text = promptText_->text();
    QTextLayout layout(text, promptText_->font());
    LayOutPrompt(layout, promptText_->contentsRect().width());
    QStringList lines;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        lines << text.mid(line.textStart(), line.textLength());
    }
    return lines;
}

void NewRelationshipDialog::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        promptText_->setText(PromptText());
        oneToMany_->setFocus(Qt::OtherFocusReason);
    }
    QDialog::showEvent(event);
}

void NewRelationshipDialog::reject() {
    Finish(Cancelled);
}

void NewRelationshipDialog::Finish(int32_t answer) {
    result = answer;
    done(0);
}

PromptAnswer DialogRelationshipPrompt::AskNewRelationship(const DimensionTable& source,
                                                          const DimensionTable& target) {
    NewRelationshipDialog dialog(parent_);
    dialog.sourceTable = &source;
    dialog.targetTable = &target;
    dialog.exec();
    switch (dialog.result) {
        case NewRelationshipDialog::OneToMany:
            return PromptAnswer::OneToMany;
        case NewRelationshipDialog::ManyToMany:
            return PromptAnswer::ManyToMany;
        default:
            return PromptAnswer::Cancel;
    }
}

}  // namespace vorlan
