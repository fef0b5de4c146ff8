#include "persist/qt/clipboard_transfer.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <chrono>
#include <memory>
#include <span>

#include "model/vorlan_doc.h"
#include "persist/clip_block.h"
#include "persist/qt/picture_job.h"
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
// Offered ready-made: the platform would otherwise encode the bitmap on this thread.
const QString PngMimeType = QStringLiteral("image/png");

// A program that asks for the picture before it is drawn waits at most this long, about as
// long as a program waits for its answer; then it gets nothing rather than a frozen window.
constexpr std::chrono::milliseconds kPictureWait{3000};

// The copied items, held at once, and their picture, drawn from the moment of the Copy on
// threads of its own. Replacing or clearing the clipboard stops the drawing.
class SelectionMimeData : public QMimeData {
  public:
    SelectionMimeData(VorlanDoc& document, const DrawResources& resources)
        : picture_(document, resources) {}

    QStringList formats() const override {
        QStringList all = QMimeData::formats();
        all << QLatin1String(kSvgMimeType) << ImageMimeType << PngMimeType;
        return all;
    }
    bool hasFormat(const QString& type) const override { return formats().contains(type); }

  protected:
    QVariant retrieveData(const QString& type, QMetaType preferred) const override {
        if (type == QLatin1String(kSvgMimeType)) {
            return picture_.Get(PictureJob::Form::Svg, kPictureWait);
        }
        if (type == ImageMimeType) {
            return picture_.Get(PictureJob::Form::Image, kPictureWait);
        }
        if (type == PngMimeType) {
            return picture_.Get(PictureJob::Form::Png, kPictureWait);
        }
        return QMimeData::retrieveData(type, preferred);
    }

  private:
    PictureJob picture_;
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
