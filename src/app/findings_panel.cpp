#include "app/findings_panel.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QTreeWidget>
#include <algorithm>

#include "app/child_frame.h"
#include "canvas/vorlan_view.h"
#include "model/relationship.h"
#include "model/vorlan_doc.h"
#include "platform/text_codec.h"
#include "sql/model_check.h"

namespace vorlan {

namespace {

bool Same(const Findings& a, const Findings& b) {
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(), [](const Finding& x, const Finding& y) {
            return x.severity == y.severity && x.itemId == y.itemId && x.message == y.message;
        });
}

// The scroll position that shows canvas coordinate `at` near the start of the window.
int ScrollPosFor(int32_t at, int32_t span) {
    const double pos = (double(at) - 20.0) * 100.0 / double(span);
    return int(std::clamp(pos, 0.0, double(ScrollMax)));
}

}  // namespace

void ScrollToShow(VorlanView& view, Point at) {
    view.HScroll(ScrollCode::ThumbPosition, ScrollPosFor(at.x, CanvasWidth));
    view.VScroll(ScrollCode::ThumbPosition, ScrollPosFor(at.y, CanvasHeight));
    view.Repaint();
}

FindingsPanel::FindingsPanel(std::function<ChildFrame*()> active, QWidget* parent)
    : QDockWidget(tr("Model Check"), parent), active_(std::move(active)) {
    setObjectName(QStringLiteral("FindingsPanel"));
    setAllowedAreas(Qt::BottomDockWidgetArea | Qt::TopDockWidgetArea);
    list_ = new QTreeWidget(this);
    list_->setColumnCount(2);
    list_->setHeaderLabels({tr("Kind"), tr("Finding")});
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setWidget(list_);
    connect(list_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { GoTo(list_->indexOfTopLevelItem(item)); });
    refresh_.setSingleShot(true);
    connect(&refresh_, &QTimer::timeout, this, &FindingsPanel::Refresh);
}

void FindingsPanel::Refresh() {
    Findings now;
    QElapsedTimer took;
    took.start();
    child_ = active_ ? active_() : nullptr;
    if (child_ != nullptr && !child_->IsClosed()) {
        now = CheckModel(child_->Document()).findings;
    }
    if (!Same(now, findings_) || list_->topLevelItemCount() != int(now.size())) {
        findings_ = std::move(now);
        Fill();
    }
    // Again soon while shown; a large diagram is checked less often than it takes to check.
    if (isVisible()) {
        refresh_.start(std::max<qint64>(700, 10 * took.elapsed()));
    }
}

void FindingsPanel::Fill() {
    list_->clear();
    QList<QTreeWidgetItem*> rows;
    rows.reserve(qsizetype(findings_.size()));
    for (const Finding& f : findings_) {
        auto* row = new QTreeWidgetItem(
            {f.severity == Severity::Error ? tr("Error") : tr("Warning"), FromLocal(f.message)});
        row->setToolTip(1, FromLocal(f.message));
        rows.append(row);
    }
    list_->addTopLevelItems(rows);
    setWindowTitle(tr("Model Check: %1 error(s), %2 warning(s)")
                       .arg(CountOf(findings_, Severity::Error))
                       .arg(CountOf(findings_, Severity::Warning)));
}

void FindingsPanel::GoTo(int row) {
    if (child_ == nullptr || row < 0 || size_t(row) >= findings_.size()) {
        return;
    }
    VorlanDoc& doc = child_->Document();
    DiagramItem* item = doc.FindItemById(findings_[size_t(row)].itemId);
    VorlanView* view = child_->View();
    if (item == nullptr || view == nullptr) {
        return;
    }
    doc.SelectAll(false);
    item->selected = true;
    Point at{item->x, item->y};
    if (item->TypeCode() == kRelationshipCode) {
        const auto* rel = static_cast<const Relationship*>(item);
        at = Point{rel->midX, rel->midY};
    }
    ScrollToShow(*view, at);
    child_->ActivateFrame();
}

}  // namespace vorlan
