// Copy, Cut and Paste over the system clipboard: the private format, the picture for other
// programs and plain text.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPainter>
#include <QSvgRenderer>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "model/column_type.h"
#include "model/relationship.h"
#include "model/table.h"
#include "model/text_label.h"
#include "model/vorlan_doc.h"
#include "persist/clip_block.h"
#include "persist/qt/clipboard_transfer.h"
#include "persist/qt/selection_picture.h"
#include "picture_fixture.h"
#include "platform/draw_resources.h"

using namespace vorlan;

namespace {

DimensionTable* AddWorkedExample(VorlanDoc& doc) {
    auto table = std::make_unique<DimensionTable>();
    table->height = 40;
    table->headerHeight = 18;
    table->name = "D";
    table->AddAttributeNamed("a");
    table->AddAttributeNamed("bc");
    table->primaryKey = table->FindAttribute("a");
    return doc.Add(std::move(table));
}

TextLabel* AddLabel(VorlanDoc& doc, int32_t x, int32_t y) {
    auto label = std::make_unique<TextLabel>();
    label->text = "note";
    label->x = x;
    label->y = y;
    return doc.Add(std::move(label));
}

QByteArray ClipboardData(const QString& format) {
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    return mime != nullptr ? mime->data(format) : QByteArray();
}

void OfferOnClipboard(const QByteArray& block, const QString& text) {
    auto* mime = new QMimeData;
    if (!block.isNull()) {
        mime->setData(PrivateClipboardFormat(), block);
    }
    if (!text.isNull()) {
        mime->setText(text);
    }
    QGuiApplication::clipboard()->setMimeData(mime);
}

}  // namespace

class ClipboardTransferTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        RegisterPrivateFormat();
        resources_ = CreateDrawResources();
    }

    void privateFormatHasItsExactName() {
#ifndef Q_OS_WIN
        QCOMPARE(PrivateClipboardFormat(),
                 QStringLiteral("Vorlan-Clipboard-Format-Zounds--- Drink Sprite! Huh?"));
#endif
    }

    void copyThenPasteThroughTheClipboard() {
        VorlanDoc source;
        DimensionTable* table = AddWorkedExample(source);
        table->selected = true;
        source.SetModifiedFlag(false);
        ClipboardTransfer copy(source, Point{}, resources_);
        copy.Copy();
        QVERIFY(copy.copied);
        QVERIFY(!source.IsModified());
        const QByteArray block = ClipboardData(PrivateClipboardFormat());
        // The worked example: 57 bytes whose first four say so.
        QCOMPARE(block.size(), 57);
        QCOMPARE(block.left(4), QByteArray("\x39\0\0\0", 4));
        QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasText());

        VorlanDoc target;
        ClipboardTransfer paste(target, Point{-200, -100}, resources_);
        paste.Paste();
        QCOMPARE(target.ItemCount(), size_t(1));
        auto* pasted = static_cast<DimensionTable*>(target.ItemAt(0));
        QCOMPARE(pasted->name, std::string("D"));
        QCOMPARE(pasted->x, 210);
        QCOMPARE(pasted->y, 110);
        QVERIFY(pasted->selected);
        QVERIFY(pasted->primaryKey != nullptr);
        QVERIFY(pasted->id != table->id);
        QVERIFY(target.IsModified());
    }

    void pasteTwiceSelectsOnlyTheSecondCopy() {
        VorlanDoc doc;
        AddWorkedExample(doc)->selected = true;
        AddLabel(doc, 300, 40)->selected = true;
        ClipboardTransfer(doc, Point{}, resources_).Copy();
        ClipboardTransfer first(doc, Point{}, resources_);
        first.Paste();
        const ItemList afterFirst = doc.GetItems();
        ClipboardTransfer second(doc, Point{}, resources_);
        second.Paste();
        QCOMPARE(doc.ItemCount(), size_t(6));
        for (DiagramItem* item : afterFirst) {
            QVERIFY(!item->selected);
        }
        int selected = 0;
        for (DiagramItem* item : doc.GetItems()) {
            selected += item->selected ? 1 : 0;
        }
        QCOMPARE(selected, 2);
    }

    // The picture spans the items plus the 5-unit white frame, one canvas unit per pixel.
    void copyOffersSvgAndBitmap() {
        VorlanDoc doc;
        TextLabel* label = AddLabel(doc, 50, 60);
        label->selected = true;
        ClipboardTransfer copy(doc, Point{}, resources_);
        copy.Copy();
        QVERIFY(copy.copied);
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        QVERIFY(mime->hasFormat(QLatin1String(kSvgMimeType)));
        QVERIFY(mime->hasImage());

        const QByteArray svg = mime->data(QLatin1String(kSvgMimeType));
        QSvgRenderer renderer(svg);
        QVERIFY(renderer.isValid());
        QCOMPARE(renderer.viewBoxF(), QRectF(0, 0, 160, 160));
        QVERIFY(svg.contains(QByteArray::fromStdString(label->text)));
        // Drawn with the frame's corner as origin: the label's frame 5 units in, as below.
        QImage drawn(160, 160, QImage::Format_RGB32);
        drawn.fill(Qt::white);
        {
            QPainter painter(&drawn);
            renderer.render(&painter);
        }
        QCOMPARE(QColor(drawn.pixel(2, 80)), QColor(Qt::white));
        QVERIFY(QColor(drawn.pixel(5, 80)) != QColor(Qt::white));

        const QImage image = qvariant_cast<QImage>(mime->imageData());
        QCOMPARE(image.size(), QSize(160, 160));
        // The label's frame (drawn in the picture) lies 5 pixels in; the margin stays white.
        QCOMPARE(QColor(image.pixel(2, 2)), QColor(Qt::white));
        bool inked = false;
        for (int i = 0; i < 160 && !inked; ++i) {
            inked = QColor(image.pixel(5, i)) != QColor(Qt::white);
        }
        QVERIFY(inked);
    }

    // The picture is made only when asked for, from the selection as it stood at the Copy:
    // the same as drawing it then, also for a selected fact that shows an inherited row of a
    // relationship left out of the selection, and for a label of several lines.
    void pictureShowsTheSelectionAsItStoodAtTheCopy() {
        VorlanDoc doc;
        DimensionTable* dim = AddWorkedExample(doc);
        auto fact = std::make_unique<FactTable>();
        fact->name = "Sales";
        fact->x = 300;
        fact->AddAttributeNamed("Amount");
        FactTable* sales = doc.Add(std::move(fact));
        CreateRelationship(doc, *dim, *sales, RelationshipKind::OneToMany);
        // A second key row. Opening a file links relationships in the list's order, so the
        // rows can run either way; a reloaded copy of this document would list them reversed.
        auto second = std::make_unique<DimensionTable>();
        second->name = "E";
        second->y = 120;
        second->AddAttributeNamed("ekey");
        second->primaryKey = second->attributes[0].get();
        CreateRelationship(doc, *doc.Add(std::move(second)), *sales, RelationshipKind::OneToMany);
        std::reverse(sales->incoming.begin(), sales->incoming.end());
        TextLabel* label = AddLabel(doc, 40, 200);
        label->text = "two\r\nlines";
        sales->selected = true;
        label->selected = true;
        doc.BringToFront(sales);
        const SelectionPicture atCopy = MakeSelectionPicture(doc, resources_);
        ClipboardTransfer copy(doc, Point{}, resources_);
        copy.Copy();
        QVERIFY(copy.copied);

        // Changed before any program asks.
        sales->MoveBy(500, 500);
        doc.DeleteItemById(label->id);
        doc.SelectAll(true);
        const int32_t nextId = Counters::NextItemId;
        const int32_t dimensions = Counters::DimensionCounter;
        const int32_t attributes = Counters::AttributeCounter;
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        QVERIFY(mime->hasImage());
        QCOMPARE(mime->data(QLatin1String(kSvgMimeType)), atCopy.svg);
        QCOMPARE(qvariant_cast<QImage>(mime->imageData()), atCopy.image);
        // Making the picture took no identities and no default names from the documents.
        QCOMPARE(Counters::NextItemId, nextId);
        QCOMPARE(Counters::DimensionCounter, dimensions);
        QCOMPARE(Counters::AttributeCounter, attributes);
        QVERIFY(atCopy.svg.indexOf("ekey (FK)") >= 0);
        QVERIFY(atCopy.svg.indexOf("ekey (FK)") < atCopy.svg.indexOf("a (FK)"));
    }

    // The picture of a large selection is drawn while the user goes on: editing the document
    // and making new items meanwhile changes nothing in it. A Copy that replaces it, or
    // clearing the clipboard, stops it; what is then offered is the last Copy's picture.
    void largePictureIsDrawnAsideAndStopsWhenReplaced() {
        VorlanDoc large;
        AddStars(large, 1500);
        // Drawn here from the same copy of the document; a reloaded document lists the
        // relationships in another order, so the SVG writes their lines in another order.
        VorlanDoc restored;
        SelectionSnapshot(large).Restore(restored);
        const SelectionPicture expected = MakeSelectionPicture(restored, resources_);
        QCOMPARE(expected.image, MakeSelectionPicture(large, resources_).image);
        VorlanDoc small;
        AddWorkedExample(small)->selected = true;
        const SelectionPicture smallPicture = MakeSelectionPicture(small, resources_);

        ClipboardTransfer(large, Point{}, resources_).Copy();
        large.ItemAt(0)->MoveBy(40, 40);
        AddStars(large, 20);
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(mime->data(QLatin1String(kSvgMimeType)), expected.svg);
        QCOMPARE(qvariant_cast<QImage>(mime->imageData()), expected.image);
        // The PNG file other programs mostly ask for is made beside it, of the same pixels.
        const QImage png = QImage::fromData(mime->data(QStringLiteral("image/png")), "PNG");
        QCOMPARE(png.convertToFormat(QImage::Format_RGB32), expected.image);

        for (const bool clearFirst : {false, true}) {
            ClipboardTransfer(large, Point{}, resources_).Copy();
            if (clearFirst) {
                QGuiApplication::clipboard()->clear();
                const QMimeData* cleared = QGuiApplication::clipboard()->mimeData();
                QVERIFY(cleared == nullptr || !cleared->hasImage());
            }
            ClipboardTransfer(small, Point{}, resources_).Copy();
            mime = QGuiApplication::clipboard()->mimeData();
            QCOMPARE(qvariant_cast<QImage>(mime->imageData()), smallPicture.image);
            QCOMPARE(mime->data(QLatin1String(kSvgMimeType)), smallPicture.svg);
        }
        // Left drawing: the application's end must stop it before the fonts go.
        ClipboardTransfer(large, Point{}, resources_).Copy();
    }

    // With the column types shown, the picture shows them as the diagram does.
    void pictureShowsColumnTypesWhenTheDiagramDoes() {
        VorlanDoc doc;
        DimensionTable* table = AddWorkedExample(doc);
        table->attributes[0]->type = *ParseColumnType("integer").type;
        table->selected = true;
        doc.SetShowColumnTypes(true);
        const SelectionPicture atCopy = MakeSelectionPicture(doc, resources_);
        QVERIFY(atCopy.svg.contains("a : integer"));
        ClipboardTransfer(doc, Point{}, resources_).Copy();
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(mime->data(QLatin1String(kSvgMimeType)), atCopy.svg);
        QCOMPARE(qvariant_cast<QImage>(mime->imageData()), atCopy.image);
    }

    // Items far apart give a vector picture of the full extent but a bounded bitmap.
    void farApartItemsGiveABoundedBitmap() {
        VorlanDoc doc;
        AddLabel(doc, -1000000, 0)->selected = true;
        AddLabel(doc, 3000000, 20000)->selected = true;
        const SelectionPicture picture = MakeSelectionPicture(doc, resources_);
        QSvgRenderer renderer(picture.svg);
        QVERIFY(renderer.isValid());
        QCOMPARE(renderer.viewBoxF(), QRectF(0, 0, 4000160, 20160));
        QVERIFY(!picture.image.isNull());
        QVERIFY(picture.image.width() <= kMaxPictureSide);
        QVERIFY(picture.image.height() <= kMaxPictureSide);
        QVERIFY(qint64(picture.image.width()) * picture.image.height() <= kMaxPicturePixels);
    }

    // Scaled down past legible rows, tables are their frames and header bands without row
    // texts, as the view draws them; the PNG of that picture reads back as the same pixels.
    void scaledDownPictureShowsFramesWithoutRowTexts() {
        VorlanDoc doc;
        std::vector<const DimensionTable*> tables;
        for (const int32_t at : {0, 9000, 18000}) {
            auto table = std::make_unique<DimensionTable>();
            table->x = at;
            table->y = at;
            table->width = 400;
            table->height = 200;
            table->headerHeight = 18;
            table->name = "WIDE";
            for (const char* name : {"WWWWWWWWWWWWWWWWWWWW", "MMMMMMMMMMMMMMMMMMMM", "########",
                                     "WWWWWWWWWWWWWWWWWWWW", "MMMMMMMMMMMMMMMMMMMM"}) {
                table->AddAttributeNamed(name);
            }
            table->selected = true;
            tables.push_back(doc.Add(std::move(table)));
        }
        const QImage image = MakeSelectionPicture(doc, resources_).image;
        // The frame reaches 5 units past the tables on each side.
        const double scale = image.width() / double(18000 + 400 + 10);
        QVERIFY(scale < 0.3);
        auto px = [&](int64_t canvas) { return int(std::floor((canvas + 5) * scale)); };
        for (const DimensionTable* table : tables) {
            const int left = px(table->x);
            const int right = px(int64_t{table->x} + table->width);
            const int top = px(table->y);
            const int rowsTop = px(int64_t{table->y} + table->headerHeight);
            const int rowsBottom = px(int64_t{table->y} + table->headerHeight + 4 * 12);
            bool frame = false;
            bool rowInk = false;
            for (int y = top; y <= rowsBottom; ++y) {
                for (int x = left; x <= right; ++x) {
                    const bool ink = image.pixel(x, y) != qRgb(255, 255, 255);
                    frame = frame || ink;
                    const bool insideRows = x > left + 2 && x < right - 2 && y > rowsTop + 2;
                    rowInk = rowInk || (ink && insideRows);
                }
            }
            QVERIFY2(frame, "each table shows its frame");
            QVERIFY2(!rowInk, "no row text at an illegible size");
        }
        const QImage png = QImage::fromData(EncodeSelectionPng(image), "PNG");
        QCOMPARE(png.convertToFormat(QImage::Format_RGB32), image);
        QImage coloured = image;
        coloured.setPixel(1, 1, qRgb(200, 10, 10));
        const QImage colouredPng = QImage::fromData(EncodeSelectionPng(coloured), "PNG");
        QCOMPARE(colouredPng.convertToFormat(QImage::Format_RGB32), coloured);
    }

    void emptySelectionCopiesAnEmptyBlockAndPicture() {
        VorlanDoc doc;
        AddLabel(doc, 10, 10);
        ClipboardTransfer copy(doc, Point{}, resources_);
        copy.Copy();
        QVERIFY(copy.copied);
        QCOMPARE(ClipboardData(PrivateClipboardFormat()), QByteArray("\x04\0\0\0", 4));
        const SelectionPicture picture = MakeSelectionPicture(doc, resources_);
        QCOMPARE(picture.image.size(), QSize(1, 1));
        QVERIFY(QSvgRenderer(picture.svg).isValid());

        ClipboardTransfer paste(doc, Point{}, resources_);
        paste.Paste();
        QCOMPARE(doc.ItemCount(), size_t(1));
        QVERIFY(!doc.ItemAt(0)->selected);
    }

    void plainTextWinsOverThePrivateFormat() {
        VorlanDoc source;
        AddWorkedExample(source)->selected = true;
        ClipBytes block;
        QVERIFY(CopySelectionBlock(source, block));
        OfferOnClipboard(QByteArray(reinterpret_cast<const char*>(block.data()), block.size()),
                         QStringLiteral("abc"));

        VorlanDoc doc;
        TextLabel* old = AddLabel(doc, 0, 0);
        old->selected = true;
        ClipboardTransfer paste(doc, Point{-160, -120}, resources_);
        paste.Paste();
        QCOMPARE(doc.ItemCount(), size_t(2));
        QVERIFY(!old->selected);
        auto* label = dynamic_cast<TextLabel*>(doc.ItemAt(1));
        QVERIFY(label != nullptr);
        QCOMPARE(label->text, std::string("abc"));
        QCOMPARE(label->x, 160);
        QCOMPARE(label->y, 120);
        QVERIFY(!label->selected);
    }

    void cutDeletesWhatWasCopied() {
        VorlanDoc doc;
        DimensionTable* a = AddWorkedExample(doc);
        auto* b = doc.Add(std::make_unique<DimensionTable>());
        b->x = 300;
        auto* f = doc.Add(std::make_unique<FactTable>());
        f->x = 500;
        CreateRelationship(doc, *a, *b, RelationshipKind::OneToMany)->selected = true;
        CreateRelationship(doc, *b, *f, RelationshipKind::OneToMany);
        ClipboardTransfer cut(doc, Point{}, resources_);
        cut.Cut();
        QVERIFY(cut.copied);
        QCOMPARE(doc.ItemCount(), size_t(1));
        QCOMPARE(doc.ItemAt(0)->TypeCode(), kFactCode);

        ClipboardTransfer paste(doc, Point{}, resources_);
        paste.Paste();
        QCOMPARE(doc.ItemCount(), size_t(4));
        QCOMPARE(doc.GetRelationships().size(), size_t(1));
    }

    // Whatever another program put under the private name, Paste only reads what is whole.
    void foreignBlocksPasteNothingBroken() {
        const QByteArray blocks[] = {
            QByteArray(),
            QByteArray("\x39\0\0", 3),
            QByteArray("\xff\xff\xff\x7f\x03\0\0\0", 8),
            // A label whose text claims 2^31 - 1 bytes.
            QByteArray(
                "\x20\0\0\0\x06\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\xff\xff\xff\x7f", 32),
        };
        for (const QByteArray& block : blocks) {
            OfferOnClipboard(block, QString());
            VorlanDoc doc;
            ClipboardTransfer paste(doc, Point{}, resources_);
            paste.Paste();
            QCOMPARE(doc.ItemCount(), size_t(0));
        }
    }

  private:
    DrawResources resources_;
};

QTEST_MAIN(ClipboardTransferTest)
#include "clipboard_transfer_qtest.moc"
