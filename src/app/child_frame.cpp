#include "app/child_frame.h"

#include <QCloseEvent>
#include <QIcon>
#include <QMdiArea>

#include "canvas/vorlan_view.h"
#include "model/vorlan_doc.h"

namespace vorlan {

ChildFrame::ChildFrame(std::unique_ptr<VorlanDoc> document, AppState& app, QWidget* parent)
    : QMdiSubWindow(parent), document_(std::move(document)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(QIcon(QStringLiteral(":/vorlan/icons/document.svg")));
    view_ = new VorlanView(*document_, app, this);
    setWidget(view_);
    document_->onModifiedChanged = [this](bool modified) {
        setWindowModified(modified);
        emit modifiedChanged(modified);
    };
    setWindowModified(document_->IsModified());
}

ChildFrame::~ChildFrame() {
    // The view refers to the document: it must go first.
    document_->onModifiedChanged = nullptr;
    delete view_;
}

void ChildFrame::SetPathName(const QString& path, bool needsNameOnSave) {
    path_ = path;
    nameOnSave_ = needsNameOnSave;
}

void ChildFrame::SetTitle(const QString& title) {
    title_ = title;
    setWindowTitle(title + QStringLiteral("[*]"));
}

void ChildFrame::ActivateFrame() {
    showMaximized();
    if (mdiArea() != nullptr) {
        mdiArea()->setActiveSubWindow(this);
    }
    if (view_ != nullptr) {
        view_->setFocus();
    }
}

void ChildFrame::closeEvent(QCloseEvent* event) {
    if (queryClose && !queryClose(*this)) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
    if (event->isAccepted()) {
        closed_ = true;
        emit frameClosed(this);
    }
}

}  // namespace vorlan
