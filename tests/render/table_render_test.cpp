/*
 * Checks what tables draw by running them against a RecordingDrawContext and comparing the
 * recorded coordinates, fonts, pens and texts with worked-out numbers. The usual path is to build
 * a VorlanDoc, give it the context's row height through LayOut, draw one table through an
 * ItemRenderer, then read back the calls and the table's stored sizes. The document's layout sets
 * those sizes, so LayOut comes before a draw whose heights are checked. Rows are 12 high unless a
 * test sets another cell height.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/column_type.h"
#include "model/layout.h"
#include "model/relationship.h"
#include "model/table.h"
#include "model/vorlan_doc.h"
#include "platform/recording_draw_context.h"
#include "render/item_renderer.h"

namespace vorlan {
namespace {

// Calls come back in drawing order: a table's header text is at index 0 and its row i at index i +
// 1, which the tests below rely on.
std::vector<DrawCall> Texts(const RecordingDrawContext& dc) {
    return dc.Calls(DrawOp::DrawText);
}

// The document takes ownership of the table. The returned pointer is a plain handle for the test
// and must not outlive doc.
DimensionTable* AddDimension(VorlanDoc& doc, const std::string& name, int32_t x, int32_t y) {
    auto table = std::make_unique<DimensionTable>();
    table->name = name;
    table->x = x;
    table->y = y;
    return doc.Add(std::move(table));
}

FactTable* AddFact(VorlanDoc& doc, const std::string& name, int32_t x, int32_t y) {
    auto table = std::make_unique<FactTable>();
    table->name = name;
    table->x = x;
    table->y = y;
    return doc.Add(std::move(table));
}

// The layout step, with the row pitch the context measures.
void LayOut(VorlanDoc& doc, const RecordingDrawContext& dc) {
    // The cell height is read from dc here, so a test that wants another row height has to set it
    // on the context before this call.
    doc.SetTextMetrics(std::make_shared<FixedTextMetrics>(dc.cellHeight));
}

// The key is looked up by name once it has been added, so the name should be new to the table.
// With a duplicate name, FindAttribute decides which of the attributes becomes the key.
void SetKey(DimensionTable& table, const std::string& keyName) {
    table.AddAttributeNamed(keyName);
    table.primaryKey = table.FindAttribute(keyName);
}

TEST(TableRender, DimensionLayoutStoresHeightsAndDrawsRowsInOrder) {
    VorlanDoc doc;
    DimensionTable* t = AddDimension(doc, "Customer", 40, 30);
    t->AddAttributeNamed("name");
    SetKey(*t, "id");  // the key comes last in the list but is drawn first
    t->AddAttributeNamed("city");
    RecordingDrawContext dc;
    ItemRenderer renderer(dc, false);
    LayOut(doc, dc);
    t->DrawItem(renderer);

    // The header is one row plus 6: 12 + 6 = 18. The whole table is the header, three rows and 6
    // more: 18 + 3 * 12 + 6 = 60.
    EXPECT_EQ(t->headerHeight, 18);
    EXPECT_EQ(t->height, 60);

    const auto fills = dc.Calls(DrawOp::FillRect);
    ASSERT_EQ(fills.size(), 1u);
    // The white fill covers just the header band, from y 30 to 30 + 18 = 48, over the table's
    // width of 110 (40 to 150).
    EXPECT_EQ((std::vector<int32_t>{fills[0].a, fills[0].b, fills[0].c, fills[0].d}),
              (std::vector<int32_t>{40, 30, 150, 48}));
    EXPECT_EQ(fills[0].color, kWhite);

    const auto rects = dc.Calls(DrawOp::Rectangle);
    ASSERT_EQ(rects.size(), 1u);
    // The frame starts where the header ends, at 48, and runs to the table's bottom edge, 30 + 60
    // = 90.
    EXPECT_EQ((std::vector<int32_t>{rects[0].a, rects[0].b, rects[0].c, rects[0].d}),
              (std::vector<int32_t>{40, 48, 150, 90}));
    EXPECT_EQ(rects[0].pen, PenState::BlackPen);
    EXPECT_EQ(rects[0].brush, BrushState::WhiteBrush);

    const auto texts = Texts(dc);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].text, "Customer");
    EXPECT_EQ((std::vector<int32_t>{texts[0].a, texts[0].b, texts[0].c, texts[0].d}),
              (std::vector<int32_t>{40, 30, 150, 48}));
    EXPECT_EQ(texts[0].flags, TextFlag::SingleLine | TextFlag::Center | TextFlag::VCenter);

    const std::vector<std::string> rowTexts{"id (PK)", "name", "city"};
    const std::vector<SharedFont> rowFonts{SharedFont::BoldFont, SharedFont::NormalFont,
                                           SharedFont::NormalFont};
    // The header takes texts[0], hence the i + 1 below.
    for (size_t i = 0; i < rowTexts.size(); ++i) {
        const DrawCall& row = texts[i + 1];
        SCOPED_TRACE(rowTexts[i]);
        EXPECT_EQ(row.text, rowTexts[i]);
        EXPECT_EQ(row.font, rowFonts[i]);
        EXPECT_EQ(row.a, 43);
        EXPECT_EQ(row.c, 147);
        // The first row starts 3 below the header: 30 + 18 + 3 = 51, then 63 and 75. The last one
        // ends at 87, which leaves 3 above the frame's bottom at 90.
        EXPECT_EQ(row.b, 30 + 21 + 12 * static_cast<int32_t>(i));
        EXPECT_EQ(row.d, row.b + 12);
        EXPECT_EQ(row.flags, TextFlag::SingleLine | TextFlag::VCenter);
    }
    // Not selected: no dots.
    EXPECT_TRUE(dc.Calls(DrawOp::Ellipse).empty());
}

TEST(TableRender, EmptyTablesKeepABodyOfSix) {
    VorlanDoc doc;
    Table* tables[] = {AddDimension(doc, "D", 0, 0), AddFact(doc, "F", 200, 0)};
    RecordingDrawContext dc;
    // Must be set before LayOut reads it. With rows of 15 the header becomes 15 + 6 = 21, which
    // shows that the height follows the context and is not fixed at 18.
    dc.cellHeight = 15;
    ItemRenderer renderer(dc, false);
    LayOut(doc, dc);
    for (Table* t : tables) {
        t->DrawItem(renderer);
        EXPECT_EQ(t->headerHeight, 21);
        // Without rows the 6 that pad the body remain, so a table of either kind is 27 high here.
        EXPECT_EQ(t->height, 21 + 6);
    }
}

// A table shows the key of a dimension that points to it as an extra "(FK)" row. The source must
// be a dimension with a key; a dimension then inherits over OneToMany but not over ManyToMany,
// while a fact inherits over both.
TEST(TableRender, InheritedRowsFollowKindAndFromTable) {
    struct Case {
        const char* what;
        bool toFact;
        RelationshipKind kind;
        // Read only when the source is a dimension; the fact branch below never looks at it.
        bool fromHasKey;
        bool fromFact;
        bool expectRow;
    };
    const Case cases[] = {
        {"1:M into dimension", false, RelationshipKind::OneToMany, true, false, true},
        {"M:N into dimension", false, RelationshipKind::ManyToMany, true, false, false},
        {"M:N into fact", true, RelationshipKind::ManyToMany, true, false, true},
        {"1:M into fact", true, RelationshipKind::OneToMany, true, false, true},
        {"from dimension without key", false, RelationshipKind::OneToMany, false, false, false},
        {"from a fact table", false, RelationshipKind::OneToMany, false, true, false},
    };
    // Each case gets its own document, so no relationship from an earlier case can add a row to a
    // later one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VorlanDoc doc;
        Table* from = nullptr;
        if (c.fromFact) {
            from = AddFact(doc, "Src", 0, 0);
        } else {
            DimensionTable* d = AddDimension(doc, "Src", 0, 0);
            if (c.fromHasKey) {
                SetKey(*d, "src_id");
            }
            from = d;
        }
        // Both branches are cast to Table* because the conditional operator needs one common type
        // for the two table classes.
        Table* to = c.toFact ? static_cast<Table*>(AddFact(doc, "Dst", 300, 0))
                             : static_cast<Table*>(AddDimension(doc, "Dst", 300, 0));
        to->AddAttributeNamed("own");
        CreateRelationship(doc, *from, *to, c.kind);

        RecordingDrawContext dc;
        ItemRenderer renderer(dc, false);
        LayOut(doc, dc);
        to->DrawItem(renderer);
        std::vector<std::string> rows;
        for (const DrawCall& call : Texts(dc)) {
            rows.push_back(call.text);
        }
        // Relies on the header being the first text drawn. Erasing from an empty vector is
        // undefined, so the table must have drawn at least that one text.
        rows.erase(rows.begin());  // the header
        // A fact lists inherited keys first, a dimension after its own attributes.
        std::vector<std::string> expected{"own"};
        if (c.expectRow) {
            // The position depends on the target: for a fact the expected rows become "src_id
            // (FK)", "own", and for a dimension "own", "src_id (FK)".
            expected.insert(c.toFact ? expected.begin() : expected.end(), "src_id (FK)");
        }
        EXPECT_EQ(rows, expected);
        // Inherited rows count towards the height as well: 18 + 12 + 6 = 36 with the own row
        // alone, 48 with an inherited one.
        EXPECT_EQ(to->height, 18 + static_cast<int32_t>(expected.size()) * 12 + 6);
    }
}

TEST(TableRender, FactTableUsesThickPenHeaderSuffixAndDots) {
    VorlanDoc doc;
    FactTable* f = AddFact(doc, "Sales", 10, 20);
    f->AddAttributeNamed("amount");
    f->selected = true;
    RecordingDrawContext dc;
    ItemRenderer renderer(dc, false);
    LayOut(doc, dc);
    f->DrawItem(renderer);

    const auto texts = Texts(dc);
    ASSERT_EQ(texts.size(), 2u);
    // The suffix is added when the header is drawn; the table's name stays "Sales".
    EXPECT_EQ(texts[0].text, "Sales fact table");
    const auto rects = dc.Calls(DrawOp::Rectangle);
    ASSERT_EQ(rects.size(), 1u);
    // The pen sets the two kinds apart: a fact's frame uses ThickPen, where the dimension in the
    // first test uses BlackPen.
    EXPECT_EQ(rects[0].pen, PenState::ThickPen);
    EXPECT_EQ(f->height, 36);
}

// With column types shown, rows read "Name : type" where the attribute has one, inherited
// keys carry their dimension key's type, and the frame, header and texts span the table's
// laid-out width; hiding the types brings back the plain rows.
TEST(TableRender, ShownColumnTypesWidenTheFrameAndTheRows) {
    VorlanDoc doc;
    DimensionTable* d = AddDimension(doc, "Customer", 10, 20);
    SetKey(*d, "id");
    // The parsed type is dereferenced without a check, so the text has to be one that
    // ParseColumnType accepts.
    d->primaryKey->type = *ParseColumnType("bigint").type;
    d->AddAttributeNamed("name");
    d->attributes.back()->type = *ParseColumnType("varchar(80)").type;
    d->AddAttributeNamed("note");  // no type
    FactTable* f = AddFact(doc, "Sales", 400, 20);
    CreateRelationship(doc, *d, *f, RelationshipKind::OneToMany);
    RecordingDrawContext dc;
    // LayOut is not used here because the metrics take a second value, 7, which it does not pass.
    doc.SetTextMetrics(std::make_shared<FixedTextMetrics>(dc.cellHeight, 7));

    // Draws one table and returns its texts, checking right edges on the way. The calls are
    // cleared first because dc is shared by all the draws of this test, and leftovers would be
    // taken for this table's.
    auto drawn = [&](const Table& table) {
        dc.calls.clear();
        ItemRenderer renderer(dc, false);
        table.DrawItem(renderer);
        std::vector<std::string> texts;
        for (const DrawCall& call : Texts(dc)) {
            texts.push_back(call.text);
            // The size is read after the push, so 1 means the header, which reaches the table's
            // right edge. Rows stop TextMargin short of it.
            EXPECT_EQ(call.c, table.x + table.width - (texts.size() == 1 ? 0 : TextMargin));
        }
        const auto rects = dc.Calls(DrawOp::Rectangle);
        EXPECT_EQ(rects.at(0).c, table.x + table.width);
        return texts;
    };
    doc.SetShowColumnTypes(true);
    // The width is compared before anything is drawn, so switching the types on must lay the
    // tables out again by itself. The same holds for switching them off below.
    EXPECT_GT(d->width, TableWidth);
    EXPECT_EQ(drawn(*d), (std::vector<std::string>{"Customer", "id : bigint (PK)",
                                                   "name : varchar(80)", "note"}));
    // The fact has no attribute of its own; its one row takes both name and type from the customer
    // key.
    EXPECT_EQ(drawn(*f), (std::vector<std::string>{"Sales fact table", "id : bigint (FK)"}));
    doc.SetShowColumnTypes(false);
    EXPECT_EQ(d->width, TableWidth);
    EXPECT_EQ(drawn(*d), (std::vector<std::string>{"Customer", "id (PK)", "name", "note"}));
}

// A selected table of either kind gets four filled dots at its corners.
TEST(TableRender, SelectedTablesOfBothKindsDrawFourFilledDots) {
    for (const bool fact : {true, false}) {
        SCOPED_TRACE(fact ? "fact" : "dimension");
        VorlanDoc doc;
        Table* t = fact ? static_cast<Table*>(AddFact(doc, "Sales", 10, 20))
                        : static_cast<Table*>(AddDimension(doc, "Date", 10, 20));
        t->AddAttributeNamed("amount");
        t->selected = true;
        RecordingDrawContext dc;
        ItemRenderer renderer(dc, false);
        LayOut(doc, dc);
        t->DrawItem(renderer);
        // The lower dots depend on this height, so the test stops here if it is wrong: 20 + 36 =
        // 56 is the bottom edge.
        ASSERT_EQ(t->height, 36);

        const auto dots = dc.Calls(DrawOp::Ellipse);
        // Each dot reaches 2 to every side of its corner. The corners are (10, 20), (120, 20),
        // (120, 56) and (10, 56), clockwise from the top left, so the first dot is 8, 18, 12, 22.
        const std::vector<std::vector<int32_t>> expected{
            {8, 18, 12, 22}, {118, 18, 122, 22}, {118, 54, 122, 58}, {8, 54, 12, 58}};
        ASSERT_EQ(dots.size(), expected.size());
        for (size_t i = 0; i < dots.size(); ++i) {
            EXPECT_EQ((std::vector<int32_t>{dots[i].a, dots[i].b, dots[i].c, dots[i].d}),
                      expected[i]);
            EXPECT_EQ(dots[i].pen, PenState::BlackPen);
            EXPECT_EQ(dots[i].brush, BrushState::BlackBrush);
        }
    }
}

TEST(TableRender, PrintingUsesPrintFontsWithTheNormalFontPitch) {
    VorlanDoc doc;
    DimensionTable* d = AddDimension(doc, "Dim", 0, 0);
    SetKey(*d, "k");
    d->AddAttributeNamed("a");
    RecordingDrawContext dc;
    // The print fonts are made smaller than the normal one, 8 against 12, so a row pitch taken
    // from them would show up in the numbers below.
    dc.fontCellHeights[static_cast<size_t>(SharedFont::PrintFont)] = 8;
    dc.fontCellHeights[static_cast<size_t>(SharedFont::PrintBoldFont)] = 8;
    // The second argument turns printing on, which makes DrawItem choose PrintFont and
    // PrintBoldFont.
    ItemRenderer renderer(dc, true);
    LayOut(doc, dc);
    d->DrawItem(renderer);

    const auto measured = dc.Calls(DrawOp::FontCellHeight);
    // One measurement serves the header and both rows, and it is made in NormalFont even though
    // the texts are drawn in the print fonts.
    ASSERT_EQ(measured.size(), 1u);
    EXPECT_EQ(measured[0].font, SharedFont::NormalFont);
    EXPECT_EQ(d->height, 18 + 2 * 12 + 6);
    const auto texts = Texts(dc);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].font, SharedFont::PrintFont);
    EXPECT_EQ(texts[1].font, SharedFont::PrintBoldFont);
    EXPECT_EQ(texts[2].font, SharedFont::PrintFont);
    // The rows stay 12 apart; a pitch of 8 would break the match between the rows and the stored
    // height.
    EXPECT_EQ(texts[2].b - texts[1].b, 12);
}

TEST(TableRender, ExportDrawsInScreenFontsWithoutDotsAndWidensBounds) {
    VorlanDoc doc;
    DimensionTable* d = AddDimension(doc, "Dim", 50, 60);
    SetKey(*d, "k");
    d->selected = true;
    // The bounds start inside out, with left and top larger than right and bottom, so the first
    // item that widens them replaces all four values.
    Rect bounds{999999, 999999, -999999, -999999};

    RecordingDrawContext lines;
    ItemRenderer linesRenderer(lines, true);
    // With true as the last argument the export is in its line pass, where a table draws nothing
    // and leaves the bounds alone.
    d->DrawExport(linesRenderer, bounds, true);
    EXPECT_TRUE(lines.calls.empty());
    EXPECT_EQ(bounds, (Rect{999999, 999999, -999999, -999999}));

    RecordingDrawContext dc;
    ItemRenderer renderer(dc, true);  // the picture never uses the print fonts
    LayOut(doc, dc);
    d->DrawExport(renderer, bounds, false);
    EXPECT_TRUE(dc.Calls(DrawOp::Ellipse).empty());
    const auto texts = Texts(dc);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].font, SharedFont::NormalFont);
    EXPECT_EQ(texts[1].font, SharedFont::BoldFont);
    EXPECT_EQ(d->height, 36);
    // The bounds become the table's own box, 50 + 110 = 160 and 60 + 36 = 96, without any margin.
    EXPECT_EQ(bounds, (Rect{50, 60, 160, 96}));
}

TEST(TableRender, KeyTakenOutOfTheListKeepsItsRowInsideTheBox) {
    VorlanDoc doc;
    DimensionTable* d = AddDimension(doc, "Dim", 0, 0);
    d->AddAttributeNamed("dup");
    d->AddAttributeNamed("dup");
    d->primaryKey = d->attributes[0].get();
    // Removing by name takes out the first "dup", which is the key; the key still names it.
    d->RemoveAttribute(d->attributes[1].get());
    ASSERT_EQ(d->attributes.size(), 1u);
    // The remaining "dup" is a different object from the key, so the key now sits outside the
    // attribute list while primaryKey still points to it.
    ASSERT_NE(d->primaryKey, d->attributes[0].get());
    RecordingDrawContext dc;
    ItemRenderer renderer(dc, false);
    LayOut(doc, dc);
    d->DrawItem(renderer);
    const auto texts = Texts(dc);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1].text, "dup (PK)");
    EXPECT_EQ(texts[2].text, "dup");
    // Two rows are counted although the list holds one attribute. Counting the list alone would
    // give 36 and let the second row run out of the frame.
    EXPECT_EQ(d->height, 18 + 2 * 12 + 6);
    const auto body = dc.Calls(DrawOp::Rectangle).at(0);
    // The last row ends at 18 + 3 + 24 = 45, and the frame at 48.
    EXPECT_EQ(texts.back().d, body.d - 3);
}

TEST(TableRender, TablesOutOfSightAreLaidOutButNotDrawn) {
    VorlanDoc doc;
    DimensionTable* d = AddDimension(doc, "Far", 5000, 5000);
    d->AddAttributeNamed("a");
    RecordingDrawContext dc;
    // Makes the context treat what lies outside the visible area as unseen. The table at 5000 is
    // well past the limits of 1000 set here.
    dc.clipToVisible = true;
    dc.visibleRight = 1000;
    dc.visibleBottom = 1000;
    ItemRenderer renderer(dc, false);
    LayOut(doc, dc);
    d->DrawItem(renderer);
    EXPECT_EQ(d->headerHeight, 18);
    // The sizes are stored all the same, so code that reads them does not depend on the table
    // having been in view.
    EXPECT_EQ(d->height, 36);
    EXPECT_TRUE(dc.Calls(DrawOp::Rectangle).empty());
    EXPECT_TRUE(dc.Calls(DrawOp::DrawText).empty());
}

// A table much taller than the output draws exactly the rows that reach it, wherever the
// visible area cuts it: at the top, in the middle, at the bottom, or not at all.
TEST(TableRender, LongTablesDrawOnlyTheRowsInSight) {
    VorlanDoc doc;
    DimensionTable* d = AddDimension(doc, "Long", 0, 0);
    for (int i = 0; i < 1000; ++i) {
        d->AddAttributeNamed("a" + std::to_string(i));
    }
    // Taking the key from the middle shifts the rows: up to a499, attribute n is drawn in row n +
    // 1, and from a501 on in row n.
    d->primaryKey = d->attributes[500].get();
    // Rows start at y 21, 12 apart: the key first, then a0..a499, a501..a999.
    struct Case {
        int32_t top, bottom;
        std::vector<std::string> rows;
    };
    // Row r covers y 21 + 12r to 33 + 12r. In the second case the area is 3626 to 3645: row 300
    // (a299) ends at 3633 and is cut, row 301 (a300) ends at 3645, and row 302 starts exactly at
    // the limit and is left out. The last case starts at 12031, below the table's end at 12024.
    const Case cases[] = {
        {0, 40, {"a500 (PK)", "a0"}},
        {21 + 12 * 300 + 5, 21 + 12 * 302, {"a299", "a300"}},
        {21 + 12 * 999, 30000, {"a999"}},
        {21 + 12 * 1000 + 10, 30000, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.top);
        RecordingDrawContext dc;
        dc.clipToVisible = true;
        dc.visibleLeft = -100;
        dc.visibleRight = 1000;
        dc.visibleTop = c.top;
        dc.visibleBottom = c.bottom;
        ItemRenderer renderer(dc, false);
        LayOut(doc, dc);
        d->DrawItem(renderer);
        std::vector<std::string> rows;
        for (const DrawCall& text : Texts(dc)) {
            // The header is skipped because it is in sight in the first case but not in the later
            // ones.
            if (text.text != "Long") {
                rows.push_back(text.text);
            }
        }
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(d->height, 18 + 1000 * 12 + 6);
    }
}

TEST(TableRender, ExtremeCoordinatesDoNotOverflow) {
    VorlanDoc doc;
    DimensionTable* d = AddDimension(doc, "Edge", INT32_MAX - 5, INT32_MAX - 5);
    d->AddAttributeNamed("a");
    // Selecting the table brings in the dots too, whose coordinates would go 2 past a corner
    // already at the limit.
    d->selected = true;
    RecordingDrawContext dc;
    ItemRenderer renderer(dc, false);
    LayOut(doc, dc);
    d->DrawItem(renderer);
    EXPECT_EQ(d->headerHeight, 18);
    // The height is cut to what fits below y: from INT32_MAX - 5 that is 5 instead of the usual
    // 36. The sum is made in 64 bits so the check itself cannot overflow.
    EXPECT_EQ(int64_t{d->y} + d->height, INT32_MAX);
}

}  // namespace
}  // namespace vorlan
