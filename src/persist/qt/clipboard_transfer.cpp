#include "persist/qt/clipboard_transfer.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <memory>
#include <optional>
#include <span>

#include "model/vorlan_doc.h"
#include "persist/clip_block.h"
#include "persist/qt/selection_picture.h"
#include "platform/draw_resources.h"
#include "platform/text_codec.h"

namespace vorlan {

namespace {

QString MakePrivateFormat() {
#ifdef Q_OS_WIN
    // Qt registers a clipboard format of exactly the quoted name for this MIME form.
    return QStringLiteral("application/x-qt-windows-mime;value=\"%1\"")
        .arg(QLatin1String(kPrivateFormatName));
#else
    // X11 offers a custom MIME type under a target atom of the same name, as is.
    return QLatin1String(kPrivateFormatName);
#endif
}

std::span<const uint8_t> AsBytes(const QByteArray& data) {
    return {reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size())};
}

const QString ImageMimeType = QStringLiteral("application/x-qt-image");

// The copied items, held at once, and their picture, made the first time a program asks for
// it (or when the platform hands the clipboard on at exit).
class SelectionMimeData : public QMimeData {
  public:
    SelectionMimeData(VorlanDoc& document, const DrawResources& resources)
        : snapshot_(document), resources_(resources) {}

    QStringList formats() const override {
        QStringList all = QMimeData::formats();
        all << QLatin1String(kSvgMimeType) << ImageMimeType;
        return all;
    }
    bool hasFormat(const QString& type) const override { return formats().contains(type); }

  protected:
    QVariant retrieveData(const QString& type, QMetaType preferred) const override {
        if (type == QLatin1String(kSvgMimeType)) {
            return Picture().svg;
        }
        if (type == ImageMimeType) {
            return Picture().image;
        }
        return QMimeData::retrieveData(type, preferred);
    }

  private:
    const SelectionPicture& Picture() const {
        if (!picture_) {
            picture_ = snapshot_.Picture(resources_);
        }
        return *picture_;
    }

    SelectionSnapshot snapshot_;
    // A copy: the clipboard may outlive the application's own resources.
    DrawResources resources_;
    mutable std::optional<SelectionPicture> picture_;
};

}  // namespace

const QString& PrivateClipboardFormat() {
    static const QString format = MakePrivateFormat();
    return format;
}

void RegisterPrivateFormat() {
    // Qt registers the name with the platform the first time data of that type is offered;
    // fixing the name here keeps every later use identical.
    (void)PrivateClipboardFormat();
}

ClipboardTransfer::ClipboardTransfer(VorlanDoc& document, Point canvasOrigin,
                                     const DrawResources& resources, QWidget* owner)
    : document_(document), canvasOrigin_(canvasOrigin), resources_(resources), owner_(owner) {}

ClipboardTransfer::~ClipboardTransfer() = default;

void ClipboardTransfer::Copy() {
    copied = false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) {
        return;
    }
    ClipBytes block;
    if (!CopySelectionBlock(document_, block)) {
        return;  // nothing handed over: Cut must not delete
    }
    auto mime = std::make_unique<SelectionMimeData>(document_, resources_);
    const QByteArray bytes(reinterpret_cast<const char*>(block.data()), qsizetype(block.size()));
    mime->setData(PrivateClipboardFormat(), bytes);
    clipboard->setMimeData(mime.release());

    // The platform may refuse the data (another program keeps the selection): only this
    // block on the clipboard counts as copied, not one another running copy put there.
    const QMimeData* now = clipboard->mimeData();
    copied = now != nullptr && now->data(PrivateClipboardFormat()) == bytes;
}

void ClipboardTransfer::Cut() {
    copied = false;
    Copy();
    if (copied) {
        document_.EditDeleteSelection("Cut");
    }
}

void ClipboardTransfer::Paste() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) {
        return;
    }
    document_.SelectAll(false);
    const QMimeData* mime = clipboard->mimeData();
    if (mime == nullptr) {
        return;
    }
    // Text wins over the private format when both are there.
    if (mime->hasText()) {
        document_.EditAddItems(
            "Paste", [&] { PastePlainText(document_, ToLocal(mime->text()), canvasOrigin_); });
        return;
    }
    if (mime->hasFormat(PrivateClipboardFormat())) {
        // The block is read only within the size the clipboard reports.
        const QByteArray data = mime->data(PrivateClipboardFormat());
        document_.EditAddItems("Paste",
                               [&] { PasteBlock(document_, AsBytes(data), canvasOrigin_); });
    }
}

}  // namespace vorlan
