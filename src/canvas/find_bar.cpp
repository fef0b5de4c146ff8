/*
 * Searches the diagram as the query changes and steps through the hits. A changed text runs
 * FindMatches over the document, then ShowCurrent selects the hit at current_, scrolls to it and
 * reports its position. current_ is an index into matches_, or -1 for none, and must be set again
 * whenever the list is replaced. Once stale_ is set, the next Step searches again before it moves.
 */
#include "canvas/find_bar.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStatusTipEvent>
#include <algorithm>
#include <tuple>

#include "canvas/vorlan_view.h"
#include "model/diagram_item.h"
#include "model/table.h"
#include "model/text_label.h"
#include "platform/text_codec.h"

namespace vorlan {

// Query and names must both pass through here to be comparable. "É" becomes E plus an accent,
// loses the accent and ends as "e". Text made of marks alone folds to an empty string.
QString FoldForFind(const QString& text) {
    // Decomposed, an accented letter is its base letter followed by marks, which are dropped.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const QChar::Category category = c.category();
        if (category != QChar::Mark_NonSpacing && category != QChar::Mark_SpacingCombining &&
            category != QChar::Mark_Enclosing) {
            folded.append(c);
        }
    }
    return folded.toCaseFolded();
}

namespace {

bool Matches(const std::string& bytes, const QString& folded) {
    return !bytes.empty() && FoldForFind(FromLocal(bytes)).contains(folded);
}

// The type code is what makes the unchecked casts valid, so it is tested first. A table counts
// once, however many of its attributes match.
bool ItemMatches(const DiagramItem& item, const QString& folded) {
    const int32_t code = item.TypeCode();
    if (code == kFactCode || code == kDimensionCode) {
        const auto& table = static_cast<const Table&>(item);
        if (Matches(table.name, folded)) {
            return true;
        }
        return std::any_of(table.attributes.begin(), table.attributes.end(),
                           [&](const auto& attribute) { return Matches(attribute->name, folded); });
    }
    if (code == kLabelCode) {
        return Matches(static_cast<const TextLabel&>(item).text, folded);
    }
    return false;
}

}  // namespace

std::vector<ItemHandle> FindMatches(const VorlanDoc& doc, const QString& query) {
    const QString folded = FoldForFind(query);
    std::vector<const DiagramItem*> found;
    // contains() is true for an empty string, so without this test an empty query would match
    // every named item.
    if (!folded.isEmpty()) {
        for (const DiagramItem* item : doc.GetItems()) {
            if (ItemMatches(*item, folded)) {
                found.push_back(item);
            }
        }
    }
    // Top to bottom, then left to right: an item at y 5, x 10 comes before one at y 5, x 50, and
    // both before y 20, x 0. Items at the same spot keep the document's order.
    std::stable_sort(found.begin(), found.end(), [](const DiagramItem* a, const DiagramItem* b) {
        return std::tie(a->y, a->x) < std::tie(b->y, b->x);
    });
    // Handles are kept instead of pointers because an item may be gone by the time the user steps
    // to it; ShowCurrent resolves them anew.
    std::vector<ItemHandle> handles;
    handles.reserve(found.size());
    for (const DiagramItem* item : found) {
        handles.push_back(item->Handle());
    }
    return handles;
}

FindBar::FindBar(VorlanView& view) : QWidget(&view), view_(view) {
    setObjectName(QStringLiteral("FindBar"));
    setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("FindText"));
    edit_->setClearButtonEnabled(true);
    edit_->setMinimumWidth(180);
    edit_->installEventFilter(this);
    count_ = new QLabel(this);
    count_->setMinimumWidth(
        count_->fontMetrics().horizontalAdvance(QStringLiteral("00000 of 00000")));
    count_->setObjectName(QStringLiteral("FindCount"));
    layout->addWidget(edit_);
    layout->addWidget(count_);
    // Runs for setText as well as for typing, which is how SetQuery starts a search.
    connect(edit_, &QLineEdit::textChanged, this, [this] {
        Search();
        current_ = matches_.empty() ? -1 : 0;
        ShowCurrent();
    });
    connect(edit_, &QLineEdit::returnPressed, this, [this] { Step(1); });
    hide();
}

void FindBar::Open() {
    // Sized by its layout's hint, which a hidden widget may not have applied yet.
    resize(sizeHint().expandedTo(
        QSize(count_->fontMetrics().horizontalAdvance(QStringLiteral("00000 of 00000")) +
                  edit_->minimumWidth() + 16,
              0)));
    const QSize area = view_.CanvasAreaSize();
    // On a canvas narrower than the bar the left edge stays visible: 300 - 320 - 4 gives -24,
    // which becomes 0.
    move(std::max(0, area.width() - width() - 4), 4);
    show();
    raise();
    edit_->setFocus(Qt::ShortcutFocusReason);
    edit_->selectAll();
}

void FindBar::SetQuery(const QString& query) {
    edit_->setText(query);
}

QString FindBar::Query() const {
    return edit_->text();
}

// current_ counts from 0 and the user from 1, so -1 with no matches reads "0 of 0".
QString FindBar::CountText() const {
    return QCoreApplication::translate("vorlan::FindBar", "%1 of %2")
        .arg(current_ + 1)
        .arg(matches_.size());
}

void FindBar::Search() {
    matches_ = FindMatches(view_.GetDocument(), edit_->text());
    stale_ = false;
}

void FindBar::Step(int direction) {
    if (stale_) {
        // Keep the place of the current match when it is still found.
        const ItemHandle was = current_ >= 0 ? matches_[size_t(current_)] : 0;
        // Replaces matches_, so the old handle has to be read before this call.
        Search();
        const auto it = std::find(matches_.begin(), matches_.end(), was);
        current_ = it == matches_.end() ? -1 : int(it - matches_.begin());
    }
    if (matches_.empty()) {
        current_ = -1;
    } else {
        const int n = int(matches_.size());
        // With three matches, forward from 2 gives (2 + 1 + 3) % 3 = 0 and back from 0 gives (0 -
        // 1 + 3) % 3 = 2; without the added n the latter would be -1. With no current match,
        // forward starts at the first and back at the last.
        current_ = current_ < 0 ? (direction > 0 ? 0 : n - 1) : (current_ + direction + n) % n;
    }
    ShowCurrent();
}

// The count is published even when nothing matches; the selection then stays as it was.
void FindBar::ShowCurrent() {
    count_->setText(CountText());
    QStatusTipEvent tip(CountText());
    QCoreApplication::sendEvent(&view_, &tip);
    if (current_ < 0) {
        return;
    }
    VorlanDoc& doc = view_.GetDocument();
    const ItemHandle handle = matches_[size_t(current_)];
    DiagramItem* item = doc.Resolve(handle);
    if (item == nullptr) {
        return;
    }
    doc.SetSelection({handle});
    view_.ScrollIntoView(BoundsOf(*item), true);
    view_.Repaint();
}

void FindBar::Close() {
    hide();
    // The count belongs to the bar: once it is closed the status bar is the frame's again.
    QStatusTipEvent cleared{QString()};
    QCoreApplication::sendEvent(&view_, &cleared);
    // The keyboard goes back to the canvas, where Delete and the arrows act on the match.
    view_.setFocus(Qt::OtherFocusReason);
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            Close();
            return true;
        }
        if (key->key() == Qt::Key_F3) {
            Step(key->modifiers().testFlag(Qt::ShiftModifier) ? -1 : 1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Handles Escape when the focus is not in the edit field, whose own Escape the event filter
// consumes.
void FindBar::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        Close();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace vorlan
