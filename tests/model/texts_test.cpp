// Texts with arguments: a translation may reorder the placeholders, and what fills them is
// never read as a placeholder itself (names are the user's bytes, "%2" included).
#include <gtest/gtest.h>

#include <string>

#include "model/texts.h"

using namespace vorlan;

TEST(FillIn, PutsEachArgumentInPlaceOnce) {
    struct Case {
        const char* pattern;
        std::initializer_list<std::string_view> arguments;
        const char* expected;
    };
    // In "%1 and %2" with the arguments "%2" and "x", filling one placeholder after the other
    // would give "x and x"; a single pass gives "%2 and x". A placeholder with no argument, %0,
    // and a percent sign without a digit stay as written.
    const Case cases[] = {
        {"Cannot open the file %1: %2.",
         {"\"a.pmo\"", "it is a folder"},
         "Cannot open the file \"a.pmo\": it is a folder."},
        {"%2 : %1", {"first", "second"}, "second : first"},
        {"%1 needs a length, as in %1(%2).",
         {"char", "10"},
         "char needs a length, as in char(10)."},
        {"%1 and %2", {"%2", "x"}, "%2 and x"},
        {"100% of %1, %0 and %x", {"it"}, "100% of it, %0 and %x"},
        {"%1 then %2", {"only"}, "only then %2"},
        {"ends in %", {}, "ends in %"},
        {"%9", {"1", "2", "3", "4", "5", "6", "7", "8", "nine"}, "nine"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FillIn(c.pattern, c.arguments), c.expected) << c.pattern;
    }
    // The explicit length keeps the zero byte and the "b" behind it; built from the literal alone,
    // the string would end at "a".
    const std::string withZero("a\0b", 3);
    EXPECT_EQ(FillIn("[%1]", {withZero}), "[" + withZero + "]");
}

namespace {

std::string Shout(const char*, const char* text) {
    return std::string("!") + text;
}

}  // namespace

TEST(Tr, AsWrittenUnlessATranslatorIsInstalledAndWhileTextsAreKeptAsWritten) {
    EXPECT_EQ(Tr("vorlan::Test", "Delete"), "Delete");
    SetTextTranslator(&Shout);
    EXPECT_EQ(Tr("vorlan::Test", "Delete"), "!Delete");
    {
        // The guard works for its scope only: once it is destroyed, the installed translator
        // applies again without being set anew.
        UntranslatedTexts asWritten;
        EXPECT_EQ(Tr("vorlan::Test", "Delete"), "Delete");
    }
    EXPECT_EQ(Tr("vorlan::Test", "Delete"), "!Delete");
    // The translator outlives the call that set it, so it is taken out here before other tests see
    // it.
    SetTextTranslator(nullptr);
    EXPECT_EQ(Tr("vorlan::Test", "Delete"), "Delete");
}
