#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace vorlan {

// The texts the plain layers show to users (messages, findings, reports, terminal output) go
// through Tr, so that the toolkit's translation tools find them and the layers above can put
// them into the user's language. The translator is a plain function the application installs;
// without one every text is exactly as written.
using TextTranslator = std::string (*)(const char* context, const char* text);

void SetTextTranslator(TextTranslator translator);
TextTranslator CurrentTextTranslator();

// The text in the user's language; context groups texts as a class does for the toolkit.
std::string Tr(const char* context, const char* text);

// Puts the arguments in place of %1 to %9, in one pass: an argument holding "%2" stays as it
// is. A translation may reorder the numbers; a % before anything else is kept.
std::string FillIn(std::string_view pattern, std::initializer_list<std::string_view> arguments);

// Texts as written for as long as it lives, whatever translator is installed: for output that
// is data rather than a message (a JSON report read by programs).
class UntranslatedTexts {
  public:
    UntranslatedTexts();
    ~UntranslatedTexts();
    UntranslatedTexts(const UntranslatedTexts&) = delete;
    UntranslatedTexts& operator=(const UntranslatedTexts&) = delete;

  private:
    TextTranslator saved_;
};

}  // namespace vorlan
