/*
 * Keeps a dock panel with the model check's findings for the active document. A change in the
 * document marks the findings stale and starts a single-shot timer; when it fires, the check runs
 * again and the rows are rebuilt if the result differs. A hidden panel only remembers that it is
 * stale and catches up when shown. A double click on a row selects the item concerned and scrolls
 * to it.
 */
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

}  // namespace

void ScrollToShow(VorlanView& view, const Rect& canvasRect) {
    view.ScrollIntoView(canvasRect, true);
    view.Repaint();
}

FindingsPanel::FindingsPanel(std::function<ChildFrame*()> active, QWidget* parent)
    : QDockWidget(tr("Model Check"), parent), active_(std::move(active)) {
    // QMainWindow saves and restores a dock's place under its object name, so the name has to stay
    // the same.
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

FindingsPanel::~FindingsPanel() {
    // The listener captures this, so it must not outlive the panel.
    Unlisten();
}

void FindingsPanel::Listen(ChildFrame* child) {
    VorlanDoc* doc = child != nullptr ? &child->Document() : nullptr;
    // The pointer alone is not enough: a new document may lie at the address of one that has died.
    if (doc == listened_ && Listening()) {
        return;
    }
    Unlisten();
    if (doc == nullptr) {
        return;
    }
    // Shared by every copy of the listener; it goes, and says so, when the document lets go
    // of the listener, whether the panel asked or the document died.
    struct Sentinel {
        explicit Sentinel(std::shared_ptr<bool> flag) : alive(std::move(flag)) {}
        Sentinel(const Sentinel&) = delete;
        Sentinel& operator=(const Sentinel&) = delete;
        ~Sentinel() { *alive = false; }
        std::shared_ptr<bool> alive;
    };
    listenedAlive_ = std::make_shared<bool>(true);
    auto sentinel = std::make_shared<Sentinel>(listenedAlive_);
    listened_ = doc;
    token_ = doc->AddListener([this, sentinel](const DocumentChange& change) {
        // What is selected does not change what the check finds.
        if (change.items || change.content || change.history) {
            OnDocumentChanged();
        }
    });
}

void FindingsPanel::Unlisten() {
    // Once the document is gone, listened_ dangles and must not be called.
    if (Listening()) {
        listened_->RemoveListener(token_);
    }
    listened_ = nullptr;
    token_ = 0;
    listenedAlive_.reset();
}

void FindingsPanel::FollowActive() {
    ChildFrame* now = active_ ? active_() : nullptr;
    if (now != nullptr && now->IsClosed()) {
        now = nullptr;
    }
    // The same frame is taken up again if its listener has been lost. child_ is left to Refresh,
    // so until then GoTo still matches the rows to the document they came from.
    if (now == child_ && (now == nullptr || Listening())) {
        return;
    }
    Listen(now);
    OnDocumentChanged();
}

void FindingsPanel::OnDocumentChanged() {
    stale_ = true;
    // Inside a drag or a dialog visit the step is still open: its end tells again.
    if (Listening() && listened_->EditOpen()) {
        return;
    }
    // Changes coming fast (nudges, typing) are checked together; a large diagram, whose
    // check takes long, is checked less often than it takes to check.
    if (isVisible() && !refresh_.isActive()) {
        // A running timer is not restarted, so steady changes cannot put the check off for ever.
        // The wait is ten times the last check: 5 ms gives 200, 120 ms gives 1200, 800 ms gives
        // 5000.
        refresh_.start(int(std::clamp<qint64>(10 * lastCheckMs_, 200, 5000)));
    }
}

void FindingsPanel::showEvent(QShowEvent* event) {
    QDockWidget::showEvent(event);
    if (stale_) {
        OnDocumentChanged();
    }
}

void FindingsPanel::Refresh() {
    refresh_.stop();
    Findings now;
    QElapsedTimer took;
    took.start();
    child_ = active_ ? active_() : nullptr;
    if (child_ != nullptr && child_->IsClosed()) {
        child_ = nullptr;
    }
    Listen(child_);
    if (child_ != nullptr) {
        now = CheckModel(child_->Document()).findings;
        ++checks_;
    }
    lastCheckMs_ = took.elapsed();
    stale_ = false;
    // Equal findings leave the rows alone, because clearing the list would lose the user's
    // selection and scroll position.
    if (!Same(now, findings_) || list_->topLevelItemCount() != int(now.size())) {
        findings_ = std::move(now);
        Fill();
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
    // Row numbers index findings_ directly, since Fill adds the rows in that order. An item that
    // is not at top level gives -1 and is refused here.
    if (child_ == nullptr || row < 0 || size_t(row) >= findings_.size()) {
        return;
    }
    VorlanDoc& doc = child_->Document();
    DiagramItem* item = doc.FindItemById(findings_[size_t(row)].itemId);
    VorlanView* view = child_->View();
    // The item may have been deleted since the check ran.
    if (item == nullptr || view == nullptr) {
        return;
    }
    // The selection is set before ScrollToShow, whose repaint then shows it.
    doc.SelectAll(false);
    item->selected = true;
    ScrollToShow(*view, BoundsOf(*item));
    child_->ActivateFrame();
}

}  // namespace vorlan
