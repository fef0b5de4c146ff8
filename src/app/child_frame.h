#pragma once

#include <QMdiSubWindow>
#include <functional>
#include <memory>

namespace vorlan {

class VorlanDoc;
class VorlanView;
struct AppState;

// The window of one document: owns the document and shows it in one view, maximised when
// activated.
class ChildFrame : public QMdiSubWindow {
    Q_OBJECT
  public:
    ChildFrame(std::unique_ptr<VorlanDoc> document, AppState& app, QWidget* parent = nullptr);
    ~ChildFrame() override;

    VorlanDoc& Document() const { return *document_; }
    VorlanView* View() const { return view_; }

    // The file the document is saved to; empty for a new document.
    const QString& PathName() const { return path_; }
    // A document opened from a file that was not a diagram keeps that file's name but must not
    // overwrite it without the user choosing the name again.
    bool NeedsNameOnSave() const { return path_.isEmpty() || nameOnSave_; }
    void SetPathName(const QString& path, bool needsNameOnSave = false);
    const QString& Title() const { return title_; }
    void SetTitle(const QString& title);

    // Shows the frame maximised whatever was asked: a document opened or picked from the list
    // of windows always comes up maximised; only Tile, Cascade and Restore show it otherwise.
    void ActivateFrame();

    // The view has no natural size: a window the area places or restores gets most of the area.
    QSize sizeHint() const override;

    // Asked before the window closes; false keeps it open.
    std::function<bool(ChildFrame&)> queryClose;
    // Set once the window agreed to close; it is deleted a moment later.
    bool IsClosed() const { return closed_; }

  signals:
    void modifiedChanged(bool modified);
    void frameClosed(ChildFrame* frame);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Every change of the view's selection repaints it: assistive technology is told then.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::unique_ptr<VorlanDoc> document_;
    VorlanView* view_ = nullptr;
    QString path_;
    QString title_;
    bool nameOnSave_ = false;
    bool closed_ = false;
    // Whether the window has been seen in its normal state, and so has a size of its own.
    bool hadNormalSize_ = false;
};

}  // namespace vorlan
