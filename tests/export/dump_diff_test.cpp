// --dump as the text version control shows for a diagram: the same diagram always dumps to
// the same bytes, and git set up as the help says shows a change as readable lines.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include <sys/wait.h>

#include "export_test_support.h"
#include "model/relationship.h"
#include "model/table.h"
#include "model/text_label.h"
#include "model/vorlan_doc.h"
#include "persist/document_file.h"

namespace vorlan {
namespace {

// Runs a shell command; its standard output, and the exit code in `code`.
std::string Shell(const std::string& command, int& code) {
    int status = 0;
    std::string out = RunShell(command, status);
    code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

std::string Quoted(const QString& path) {
    return "'" + path.toStdString() + "'";
}

const std::string Vorlan = std::string(VORLAN_BINARY_DIR) + "/vorlan";

// A star with a relationship, a multi-line label and a name that is not UTF-8.
void WriteDiagram(const QString& path, const std::string& dimensionName) {
    VorlanDoc doc;
    auto* dim = doc.Add(std::make_unique<DimensionTable>());
    dim->name = dimensionName;
    dim->AddAttributeNamed("Key");
    dim->primaryKey = dim->FindAttribute("Key");
    auto* fact = doc.Add(std::make_unique<FactTable>());
    fact->name = "Sales";
    fact->x = 300;
    fact->AddAttributeNamed("Caf\xe9");
    CreateRelationship(doc, *dim, *fact, RelationshipKind::OneToMany);
    doc.Add(std::make_unique<TextLabel>())->text = "two\nlines";
    ASSERT_TRUE(SaveDocumentFile(doc, path.toStdString()).ok);
}

TEST(DumpForDiffs, TheSameDiagramDumpsToTheSameBytes) {
    QTemporaryDir dir;
    const QString first = dir.filePath("first.pmo");
    WriteDiagram(first, "Customer");
    int code = -1;
    const std::string once = Shell(Vorlan + " --dump " + Quoted(first), code);
    ASSERT_EQ(code, 0);
    ASSERT_FALSE(once.empty());
    EXPECT_EQ(Shell(Vorlan + " --dump " + Quoted(first), code), once);
    // Opened and saved again unchanged, under another name and at another time: the same.
    VorlanDoc doc;
    ASSERT_EQ(LoadDocumentFile(first.toStdString(), doc).status, LoadStatus::Ok);
    const QString second = dir.filePath("elsewhere/second.pmo");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("elsewhere")));
    ASSERT_TRUE(SaveDocumentFile(doc, second.toStdString()).ok);
    EXPECT_EQ(Shell(Vorlan + " --dump " + Quoted(second), code), once);
    EXPECT_EQ(once.find(dir.path().toStdString()), std::string::npos) << "no path in the dump";
}

TEST(DumpForDiffs, GitShowsAChangedNameAsText) {
    const QString git = QStandardPaths::findExecutable("git");
    if (git.isEmpty()) {
        if (qEnvironmentVariableIsSet("CI")) {
            FAIL() << "git is missing";
        }
        GTEST_SKIP() << "git is not installed";
    }
    QTemporaryDir dir;
    const std::string repo = "cd " + Quoted(dir.path()) + " && HOME=" + Quoted(dir.path()) +
                             " GIT_CONFIG_NOSYSTEM=1 git -c user.name=t -c user.email=t@t ";
    int code = -1;
    Shell(repo + "init -q . 2>&1", code);
    ASSERT_EQ(code, 0);
    // As the help tells it.
    Shell(repo + "config diff.pmo.textconv " + Quoted(QString::fromStdString(Vorlan + " --dump")),
          code);
    ASSERT_EQ(code, 0);
    QFile attributes(dir.filePath(".gitattributes"));
    ASSERT_TRUE(attributes.open(QIODevice::WriteOnly));
    attributes.write("*.pmo diff=pmo\n");
    attributes.close();
    const QString diagram = dir.filePath("star.pmo");
    WriteDiagram(diagram, "Customer");
    Shell(repo + "add -A && " + repo + "commit -qm one 2>&1", code);
    ASSERT_EQ(code, 0);
    // Opened, renamed and saved as the editor would.
    VorlanDoc doc;
    ASSERT_EQ(LoadDocumentFile(diagram.toStdString(), doc).status, LoadStatus::Ok);
    static_cast<Table*>(doc.GetDimensions().at(0))->name = "Client";
    ASSERT_TRUE(SaveDocumentFile(doc, diagram.toStdString()).ok);
    const std::string diff = Shell(repo + "diff", code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(diff.find("Binary files"), std::string::npos) << diff;
    // One item per line: the change is the one line of that table.
    const auto changed = [&](char sign, const std::string& name) {
        const size_t at = diff.find("\"name\": \"" + name + "\"");
        return at != std::string::npos && diff[diff.rfind('\n', at) + 1] == sign;
    };
    EXPECT_TRUE(changed('-', "Customer")) << diff;
    EXPECT_TRUE(changed('+', "Client")) << diff;
    EXPECT_FALSE(changed('-', "Sales") || changed('+', "Sales")) << diff;
}

}  // namespace
}  // namespace vorlan
