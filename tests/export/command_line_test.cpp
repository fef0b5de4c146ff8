// The command line: the JSON dump, one line per error, checking, SQL export, printing to PDF
// without a display, and an import laid out as a star.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>

#include "export/dump_json.h"
#include "export_test_support.h"
#include "model/layout.h"
#include "model/relationship.h"
#include "model/table.h"
#include "model/text_label.h"
#include "model/vorlan_doc.h"
#include "persist/document_file.h"

namespace vorlan {
namespace {

// `environment` goes in front of the command, for instance "env -u DISPLAY".
std::string RunVorlan(const std::string& args, int& status, const std::string& environment = "") {
    // Standard error is merged into the returned text, so the tests see messages and output
    // together. The arguments reach the shell as they are, so a path with blanks needs its own
    // quotes. `status` is a wait status, to be read with WIFEXITED and WEXITSTATUS.
    return RunShell(
        environment + " " + std::string(VORLAN_BINARY_DIR) + "/vorlan " + args + " 2>&1", status);
}

// The Dump tests rely on the fixture's order: the relationship at 0, the dimension at 1, the fact
// table at 2 and the label at 3.
TEST(Dump, ListsEveryKindInDocumentOrder) {
    Fixture f;
    const std::string json = DumpDocumentJson(f.doc);
    // Parsing the dump back also proves that it is well-formed JSON.
    const QJsonDocument parsed = QJsonDocument::fromJson(QByteArray::fromStdString(json));
    ASSERT_TRUE(parsed.isObject()) << json;
    const QJsonArray items = parsed.object()["items"].toArray();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0]["kind"].toString(), "relationship");  // relationships sit in front
    EXPECT_EQ(items[0]["from"]["table"].toInt(), f.dim->id);
    EXPECT_EQ(items[0]["to"]["side"].toString(), "left");
    EXPECT_EQ(items[0]["cardinality"].toString(), "1:M");
    EXPECT_EQ(items[1]["primaryKey"].toString(), "CustomerKey");
    // The fact table lists the dimension's key although it is no attribute of its own; it comes
    // through the relationship.
    EXPECT_EQ(items[2]["inheritedKeys"][0].toString(), "CustomerKey");
    EXPECT_EQ(items[3]["text"].toString(), "Sales star");
}

TEST(Dump, ShowsColumnDetailsOnlyForTablesThatHaveThem) {
    Fixture f;
    // Only the dimension's second attribute gets details. That is enough to make the dump list
    // details for the whole table, while the fact table stays without the entry.
    f.dim->attributes[1]->type = *ParseColumnType("varchar(40)").type;
    f.dim->attributes[1]->notNull = true;
    f.dim->attributes[1]->description = "full \"name\"";
    const QJsonDocument parsed =
        QJsonDocument::fromJson(QByteArray::fromStdString(DumpDocumentJson(f.doc)));
    const QJsonArray details = parsed.object()["items"][1]["attributeDetails"].toArray();
    // The first attribute has no type, yet it must appear with null and false, so that positions
    // here match positions in the attribute list.
    ASSERT_EQ(details.size(), 2);  // one per attribute, in their order
    EXPECT_TRUE(details[0]["type"].isNull());
    EXPECT_FALSE(details[0]["notNull"].toBool());
    EXPECT_EQ(details[1]["type"].toString(), "varchar(40)");
    EXPECT_TRUE(details[1]["notNull"].toBool());
    EXPECT_EQ(details[1]["description"].toString(), "full \"name\"");
    EXPECT_FALSE(parsed.object()["items"][2].toObject().contains("attributeDetails"));
}

TEST(Dump, ShowsATablesDescriptionOnlyWhereThereIsOne) {
    Fixture f;
    // The quotes have to be escaped in the dump, or parsing would not give the same text back.
    f.dim->description = "who \"buys\"";
    const QJsonDocument parsed =
        QJsonDocument::fromJson(QByteArray::fromStdString(DumpDocumentJson(f.doc)));
    EXPECT_EQ(parsed.object()["items"][1]["description"].toString(), "who \"buys\"");
    EXPECT_FALSE(parsed.object()["items"][2].toObject().contains("description"));
}

TEST(Dump, KeepsBytesThatAreNotUtf8) {
    // The result is a complete JSON value with its own quotes. Bytes that are valid UTF-8 stay a
    // plain string; others become an object with the hex digits, from which the exact bytes can be
    // recovered.
    EXPECT_EQ(JsonBytes("plain \"q\"\n"), "\"plain \\\"q\\\"\\n\"");
    EXPECT_EQ(JsonBytes("caf\xc3\xa9"), "\"caf\xc3\xa9\"");
    // Not UTF-8: every byte, and beside them the text shown for them, read as Windows-1252.
    EXPECT_EQ(JsonBytes("caf\xe9"), "{\"hex\": \"636166e9\", \"text\": \"caf\xc3\xa9\"}");
    // These two bytes would decode to 2F, the slash, which UTF-8 must write in one byte. The
    // longer form is invalid, so each byte is read on its own.
    EXPECT_EQ(JsonBytes("\xc0\xaf"),
              "{\"hex\": \"c0af\", \"text\": \"\xc3\x80\xc2\xaf\"}");  // overlong
    // E2 announces three bytes and only two are there, so this is no UTF-8 either.
    EXPECT_EQ(JsonBytes("\xe2\x82"),
              "{\"hex\": \"e282\", \"text\": \"\xc3\xa2\xe2\x80\x9a\"}");  // cut off
    // The bits give D800, a surrogate, which UTF-8 does not allow although the byte pattern itself
    // is regular.
    EXPECT_EQ(JsonBytes("\xed\xa0\x80"),
              "{\"hex\": \"eda080\", \"text\": \"\xc3\xad\xc2\xa0\xe2\x82\xac\"}");  // a surrogate
}

// Without a display to reach, the editor says so and ends with 1; the toolkit alone would abort.
TEST(CommandLine, AnUnreachableDisplayIsReportedInsteadOfAnAbort) {
    // Each entry completes the env command: one names a display to try, the other removes the
    // variable. QT_QPA_PLATFORM is removed as well, because a platform chosen there could run
    // without any display.
    for (const std::string display : {"DISPLAY=:4242", "-u DISPLAY"}) {
        int status = 0;
        const std::string said =
            RunVorlan("", status, "env -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE " + display);
        ASSERT_TRUE(WIFEXITED(status)) << display;
        // An abort would show as a death by signal or, passed on by the shell, as 128 + 6 = 134.
        // Hence the check for a normal exit above and for exactly 1 here.
        EXPECT_EQ(WEXITSTATUS(status), 1) << display << " -> " << said;
        EXPECT_NE(said.find("cannot connect to the X display"), std::string::npos) << said;
    }
}

TEST(CommandLine, ReportsEachErrorOnOneLine) {
    QTemporaryDir dir;
    const QString notDiagram = dir.filePath("other.pmo");
    {
        // The inner block closes the file, so its bytes are written out before the program reads
        // it.
        QFile file(notDiagram);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("hello\n");
    }
    const QString cut = dir.filePath("cut.pmo");
    {
        QFile file(cut);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The length is given because the data holds zero bytes, at which a plain string would
        // end. The header line has 22 bytes and 6 follow, 28 in all; the file stops there.
        file.write("Vorlan Document v1.00\n\x03\x00\x00\x00\x06\x00", 28);
    }
    Fixture f;
    const std::string good = dir.filePath("good.pmo").toStdString();
    ASSERT_TRUE(SaveDocumentFile(f.doc, good).ok);
    VorlanDoc wide;  // 300 inches across
    wide.Add(std::make_unique<TextLabel>())->x = 0;
    wide.Add(std::make_unique<TextLabel>())->x = 30000;
    const std::string wideIn = dir.filePath("wide.pmo").toStdString();
    ASSERT_TRUE(SaveDocumentFile(wide, wideIn).ok);
    VorlanDoc tooWide;  // a row of the picture alone would not fit the export's memory
    for (const int32_t x : {0, 6000000}) {
        TextLabel* label = tooWide.Add(std::make_unique<TextLabel>());
        label->x = x;
        // A low label keeps the picture's height small, so it is the width that makes the export
        // refuse.
        label->height = 10;
    }
    const std::string tooWideIn = dir.filePath("too-wide.pmo").toStdString();
    ASSERT_TRUE(SaveDocumentFile(tooWide, tooWideIn).ok);
    const std::string out = dir.path().toStdString();

    // The work failing ends with 1 and one line; a command line that makes no sense with 2,
    // its reason on the first line and the usage after it.
    struct Case {
        // `expected` is searched for in the first line only, so for usage errors it has to be the
        // reason and cannot be met by the usage text below it.
        std::string args;
        std::string expected;
        int exitCode;
    };
    const Case cases[] = {
        {"--dump /nonexistent.pmo", "/nonexistent.pmo", 1},
        {"--dump " + notDiagram.toStdString(), "not a diagram file", 1},
        {"--dump " + cut.toStdString(), "cut.pmo", 1},
        {"--export /nonexistent-dir/x.svg " + good, "Cannot save the file", 1},
        {"--export " + out + "/x.pdf " + wideIn, "too large for one PDF page", 1},
        {"--export " + out + "/x.png " + tooWideIn, "too large for PNG", 1},
        {"--export " + dir.filePath("x.gif").toStdString() + " " + good, "unknown output format",
         2},
        {"--export x.svg", "--export needs", 2},
        {"--export " + out + "/x.png " + good + " --fit", "--fit applies to PDF", 2},
        {"--export " + out + "/x.svg --scale 2 " + good, "--scale applies to PNG", 2},
        {"--export " + out + "/x.png --scale 0 " + good, "the scale must lie above 0", 2},
        {"--export " + out + "/x.sql " + good + " --dialect oracle", "unknown dialect oracle", 2},
        {"--export " + out + "/x.sql " + good + " --scale 2", "apply to pictures only", 2},
        {"--export " + out + "/x.svg " + good + " --dialect sqlite", "--dialect applies", 2},
        {"--dump " + good + " --bogus", "Unknown option 'bogus'", 2},
        {"--dump " + good + " " + good, "--dump needs exactly one", 2},
    };
    for (const Case& c : cases) {
        int status = 0;
        const std::string said = RunVorlan(c.args, status);
        ASSERT_TRUE(WIFEXITED(status)) << c.args;
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << c.args << " -> " << said;
        // Without a line break find gives npos, and substr then takes the whole text.
        const std::string first = said.substr(0, said.find('\n'));
        EXPECT_NE(first.find(c.expected), std::string::npos) << c.args << " -> " << said;
        // Exactly one line break means one finished line: neither a second message nor a warning
        // from the toolkit may join it.
        if (c.exitCode == 1) {
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        } else {
            // The leading line break requires the usage to start a line after the first.
            EXPECT_NE(said.find("\nUsage: vorlan"), std::string::npos) << c.args << " -> " << said;
        }
    }
    // Starts at 1 so that the 0 checked next must come from the run. A wait status of 0 as a whole
    // means a normal exit with code 0, so no macro is needed here.
    int status = 1;
    EXPECT_EQ(RunVorlan("--version", status), "Vorlan 1.0.0\n");
    EXPECT_EQ(status, 0);
    // The option counts after a file name too, and the file is then not opened in the editor.
    EXPECT_EQ(RunVorlan(good + " -v", status), "Vorlan 1.0.0\n");
    EXPECT_EQ(status, 0);
    const std::string json = RunVorlan("--dump " + good, status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(json.find("\"Customer\""), std::string::npos);
    const std::string svg = dir.filePath("good.svg").toStdString();
    RunVorlan("--export " + svg + " " + good, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(svg)));
    const std::string help = RunVorlan(good + " --help", status);
    EXPECT_EQ(status, 0);
    // The blank after "--print" and "--print-to" keeps them from being found inside the longer
    // option names.
    for (const char* command :
         {"--export", "--dump", "--print ", "--print-to ", "--print-to-pdf"}) {
        EXPECT_NE(help.find(command), std::string::npos) << command;
    }
}

TEST(CommandLine, CheckAndSqlExport) {
    QTemporaryDir dir;
    Fixture f;
    const std::string good = dir.filePath("good.pmo").toStdString();
    // Saved before the fact table is changed; bad.pmo below is the same document after the change.
    // The order of the two saves is what makes one file good and the other bad.
    ASSERT_TRUE(SaveDocumentFile(f.doc, good).ok);
    f.fact->AddAttributeNamed("amount");  // "Amount" twice, as engines that ignore case see it
    f.fact->AddAttributeNamed("x");
    const std::string bad = dir.filePath("bad.pmo").toStdString();
    ASSERT_TRUE(SaveDocumentFile(f.doc, bad).ok);
    const std::string out = dir.filePath("out.sql").toStdString();

    int status = 0;
    std::string said = RunVorlan("--check " + good, status);
    // Warnings alone leave the exit code at 0; only errors raise it to 1.
    EXPECT_EQ(WEXITSTATUS(status), 0) << said;
    EXPECT_NE(said.find("warning: "), std::string::npos);
    said = RunVorlan("--check " + bad + " --json", status);
    EXPECT_EQ(WEXITSTATUS(status), 1) << said;
    // Since standard error is merged in, any stray message would break the parsing, so the output
    // must be JSON and nothing else.
    const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(said)).object();
    EXPECT_EQ(json["errors"].toInt(), 1) << said;
    EXPECT_EQ(json["findings"][0]["code"].toString(), "duplicate-attribute");
    // The finding names the table by the id it has in memory, so the id has to survive saving and
    // loading.
    EXPECT_EQ(json["findings"][0]["item"].toInt(), f.fact->id);
    said = RunVorlan("--check /nonexistent.pmo", status);
    // A file that cannot be read gives 2, which lets a script tell it from a diagram with errors,
    // 1.
    EXPECT_EQ(WEXITSTATUS(status), 2) << said;

    // Refused with the first error, and no file left behind.
    said = RunVorlan("--export " + out + " " + bad + " --dialect sqlite", status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(said.find("\"amount\" is there twice"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(out)));
    // An unknown dialect counts as a wrong command line and gives 2, while the refused model above
    // gave 1.
    said = RunVorlan("--export " + out + " " + good + " --dialect oracle", status);
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_NE(said.find("unknown dialect"), std::string::npos) << said;
    said = RunVorlan(
        "--export " + dir.filePath("x.svg").toStdString() + " " + good + " --dialect sqlite",
        status);
    EXPECT_EQ(WEXITSTATUS(status), 2) << said;

    said = RunVorlan("--export " + out + " " + good, status);  // postgresql by default
    EXPECT_EQ(WEXITSTATUS(status), 0) << said;
    // The path is the one that had to stay absent after the refusal, so this file comes from the
    // last run.
    QFile sql(QString::fromStdString(out));
    ASSERT_TRUE(sql.open(QIODevice::ReadOnly));
    const QByteArray ddl = sql.readAll();
    EXPECT_TRUE(ddl.startsWith("-- Written by Vorlan for postgresql."));
    // The relationship arrives as a foreign key on the dimension's primary key.
    EXPECT_TRUE(ddl.contains("REFERENCES \"Customer\" (\"CustomerKey\")"));
}

TEST(CommandLine, PrintingToPdfNeedsNoDisplayAndNeverWaitsForAnAnswer) {
    // Settings and home lie in this temporary directory, so the user's own settings play no part.
    // The assignments stand in front of `timeout` and reach the program through it.
    QTemporaryDir dir;
    // No display, no chosen platform, and settings of its own (fit to page off); a message
    // box would hold the program until the time limit ends it with 124.
    const std::string environment =
        "HOME=" + dir.path().toStdString() +
        " XDG_CONFIG_HOME=" + dir.filePath("config").toStdString() +
        " timeout 120 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM";
    Fixture f;
    const std::string good = dir.filePath("good.pmo").toStdString();
    ASSERT_TRUE(SaveDocumentFile(f.doc, good).ok);
    VorlanDoc empty;
    const std::string nothing = dir.filePath("empty.pmo").toStdString();
    ASSERT_TRUE(SaveDocumentFile(empty, nothing).ok);
    VorlanDoc far;
    // The two labels lie 4294967095 units apart, more than a 32-bit integer can hold, so a width
    // computed in that type would overflow.
    for (const int32_t at : {INT32_MIN, INT32_MAX - 200}) {
        far.Add(std::make_unique<TextLabel>())->x = at;
    }
    const std::string farOut = dir.filePath("far.pmo").toStdString();
    ASSERT_TRUE(SaveDocumentFile(far, farOut).ok);
    const std::string cut = dir.filePath("cut.pmo").toStdString();
    {
        QFile file(QString::fromStdString(cut));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Vorlan Document v1.00\n\x03\x00\x00\x00\x06\x00", 28);
    }

    const std::string foreign = dir.filePath("notes.pmo").toStdString();
    {
        QFile file(QString::fromStdString(foreign));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("shopping list\n");
    }

    struct Case {
        std::string input;
        int exitCode;
        // Kept apart from the exit code so that a failed run which still leaves a PDF behind is
        // noticed.
        bool pdfWritten;
        std::string expected;  // on standard error
    };
    const Case cases[] = {
        {good, 0, true, ""},
        // An empty diagram without fit to page prints nothing: the script is told.
        {nothing, 1, false, "no PDF was written"},
        {foreign, 1, false, "not a Vorlan document"},
        {farOut, 1, false, "too far"},
        {cut, 1, false, "cut.pmo"},
    };
    for (const Case& c : cases) {
        const QString pdf = dir.filePath("out.pdf");
        // The first case writes this very file. Without the removal, the later cases would find it
        // and seem to have written it.
        QFile::remove(pdf);
        int status = 0;
        const std::string out =
            RunVorlan("--print-to-pdf " + pdf.toStdString() + " " + c.input, status, environment);
        ASSERT_TRUE(WIFEXITED(status)) << c.input << " -> " << out;
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << c.input << " -> " << out;
        EXPECT_EQ(QFile::exists(pdf), c.pdfWritten) << c.input;
        EXPECT_NE(out.find(c.expected), std::string::npos) << c.input << " -> " << out;
    }
    // A PDF that cannot be written is named with the reason; a file already there is kept.
    for (const QString& pdf : {dir.filePath("no such folder/out.pdf"), dir.filePath("kept.pdf")}) {
        // The first path fails because its folder does not exist, the second because the file is
        // made read-only.
        const bool existing = pdf.endsWith(QLatin1String("kept.pdf"));
        if (existing) {
            QFile file(pdf);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("old");
            file.close();
            // Set after the content is written and the file closed, since from here on the owner
            // can no longer open it for writing.
            ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner));
        }
        int status = 0;
        // The first path contains blanks, hence the quotes for the shell.
        const std::string out =
            RunVorlan("--print-to-pdf '" + pdf.toStdString() + "' " + good, status, environment);
        ASSERT_TRUE(WIFEXITED(status)) << out;
        if (existing && WEXITSTATUS(status) == 0) {
            continue;  // root writes through the permissions
        }
        EXPECT_EQ(WEXITSTATUS(status), 1) << out;
        EXPECT_NE(out.find("Cannot write the PDF file " + pdf.toStdString()), std::string::npos)
            << out;
        // The toolkit's own complaints must not appear beside the program's message.
        EXPECT_EQ(out.find("QPainter"), std::string::npos) << out;
        if (existing) {
            QFile::setPermissions(pdf, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QFile file(pdf);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            // The old content must be whole, so the program may not empty the file before it knows
            // that it can write.
            EXPECT_EQ(file.readAll(), QByteArray("old"));
        }
    }
    // Something other than a file in place of the output (a pipe here; a device likewise)
    // would hold the program or swallow the bytes: refused, and left as it is.
    for (const std::string& verb : {std::string("--print-to-pdf"), std::string("--export")}) {
        // For --export the ending selects the format, so the pipe needs a fitting name, or the run
        // would fail for the wrong reason.
        const std::string pipe =
            dir.filePath(verb == "--export" ? "pipe.svg" : "pipe.pdf").toStdString();
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        const std::string args = verb + " " + pipe + " " + good;
        int status = 0;
        // Opening a pipe for writing waits until somebody reads it, and nobody does here. A
        // program that tried would be stopped by the time limit and would lack the message
        // expected below.
        const std::string out = RunVorlan(args, status, environment);
        ASSERT_TRUE(WIFEXITED(status)) << args << " -> " << out;
        EXPECT_NE(WEXITSTATUS(status), 0) << args << " -> " << out;
        EXPECT_NE(out.find("it is not a plain file"), std::string::npos) << args << " -> " << out;
        // Also rules out that the pipe was deleted or replaced by a regular file.
        EXPECT_TRUE(std::filesystem::is_fifo(pipe));
    }
    // A command line that makes no sense is answered with the usage, display or not.
    for (const std::string& args :
         std::vector<std::string>{"--bogus", "--print", "--print " + good + " " + cut}) {
        // The cases are an unknown option, --print without a file and --print with two files.
        int status = 0;
        const std::string out = RunVorlan(args, status, environment);
        ASSERT_TRUE(WIFEXITED(status)) << args << " -> " << out;
        EXPECT_EQ(WEXITSTATUS(status), 2) << args << " -> " << out;
        EXPECT_NE(out.find("Usage: vorlan"), std::string::npos) << args << " -> " << out;
    }
}

// An imported schema arrives laid out as a star: the fact between its dimensions, the
// snowflake outside the dimension it hangs on, no table on another.
TEST(Export, ImportLaysTheSchemaOutAsAStar) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string script = dir.filePath("retail.sql").toStdString();
    const std::string out = dir.filePath("retail.pmo").toStdString();
    FILE* f = std::fopen(script.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(
        "CREATE TABLE category (id integer PRIMARY KEY, name text);\n"
        "CREATE TABLE product (id integer PRIMARY KEY, name text,\n"
        "  category_id integer REFERENCES category (id));\n"
        "CREATE TABLE store (id integer PRIMARY KEY, city text);\n"
        "CREATE TABLE day (id integer PRIMARY KEY, month integer, year integer);\n"
        "CREATE TABLE customer (id integer PRIMARY KEY, name text);\n"
        "CREATE TABLE sales (amount numeric,\n"
        "  product_id integer REFERENCES product (id), store_id integer REFERENCES store (id),\n"
        "  day_id integer REFERENCES day (id), customer_id integer REFERENCES customer (id));\n",
        f);
    // Closing writes out the buffered text, which must be on disk before the import starts.
    std::fclose(f);
    int status = 0;
    const std::string said = RunVorlan("--import " + script + " " + out, status);
    ASSERT_TRUE(WIFEXITED(status)) << said;
    // A build without SQL reading skips the test, but only where CI is not set. With CI set, the
    // run goes on and fails at the exit code below, so the missing feature cannot go unnoticed
    // there.
    if (said.find("cannot read SQL scripts") != std::string::npos && std::getenv("CI") == nullptr) {
        GTEST_SKIP() << "this build reads no SQL scripts";
    }
    ASSERT_EQ(WEXITSTATUS(status), 0) << said;
    VorlanDoc doc;
    ASSERT_EQ(LoadDocumentFile(out, doc).status, LoadStatus::Ok);
    // Gives null for a name the import did not create, so each caller checks the result before
    // using it.
    auto table = [&](const std::string& name) -> const Table* {
        for (DiagramItem* item : doc.GetTables()) {
            if (static_cast<Table*>(item)->name == name) {
                return static_cast<Table*>(item);
            }
        }
        return nullptr;
    };
    const Table* sales = table("sales");
    ASSERT_NE(sales, nullptr);
    // Sales refers to four tables and none refers to it; the import has to make it the fact table
    // from that alone.
    ASSERT_EQ(sales->TypeCode(), kFactCode);
    int left = 0;
    int right = 0;
    for (const char* name : {"product", "store", "day", "customer"}) {
        const Table* d = table(name);
        ASSERT_NE(d, nullptr) << name;
        // A dimension in the fact's own column would be counted as right below, so it is ruled out
        // separately.
        EXPECT_NE(d->x, sales->x) << name;
        (d->x < sales->x ? left : right) += 1;
    }
    // The four direct dimensions have to be split evenly. Category is not counted, as it hangs on
    // product and not on sales.
    EXPECT_EQ(left, 2);
    EXPECT_EQ(right, 2);
    const Table* product = table("product");
    const Table* category = table("category");
    ASSERT_NE(category, nullptr);
    // Distances are taken from the fact, so this holds on either side: category lies farther out
    // than product. The next check adds that both are on the same side.
    EXPECT_GT(std::abs(category->x - sales->x), std::abs(product->x - sales->x));
    EXPECT_EQ(category->x < sales->x, product->x < sales->x);
    const ItemList tables = doc.GetTables();
    // Starting j at i + 1 takes each pair once and no table with itself: six tables give 15 pairs.
    for (size_t i = 0; i < tables.size(); ++i) {
        for (size_t j = i + 1; j < tables.size(); ++j) {
            const auto* a = static_cast<Table*>(tables[i]);
            const auto* b = static_cast<Table*>(tables[j]);
            // Two boxes overlap only if their ranges cross both across and down. The comparisons
            // are strict, so tables that merely touch at an edge pass. The width is one constant
            // for all tables, while the height is each table's own.
            EXPECT_FALSE(a->x < b->x + TableWidth && b->x < a->x + TableWidth &&
                         a->y < b->y + b->height && b->y < a->y + a->height)
                << a->name << " on " << b->name;
        }
    }
}

}  // namespace
}  // namespace vorlan
