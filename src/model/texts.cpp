/*
 * Holds one translator for the whole process, which Tr consults for each text. UntranslatedTexts
 * removes it and puts it back on destruction, so other threads are affected meanwhile, and nested
 * objects must end in reverse order.
 */
#include "model/texts.h"

#include <atomic>

namespace vorlan {

namespace {

std::atomic<TextTranslator>& Installed() {
    static std::atomic<TextTranslator> translator{nullptr};
    return translator;
}

}  // namespace

void SetTextTranslator(TextTranslator translator) {
    Installed().store(translator);
}

TextTranslator CurrentTextTranslator() {
    return Installed().load();
}

std::string Tr(const char* context, const char* text) {
    // Loaded once, so the pointer tested is the one called.
    const TextTranslator translator = Installed().load();
    return translator != nullptr ? translator(context, text) : std::string(text);
}

std::string FillIn(std::string_view pattern, std::initializer_list<std::string_view> arguments) {
    std::string out;
    out.reserve(pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        // Zero-based: "%3" gives 2, so with two arguments it is copied through unchanged.
        const size_t n = size_t(next - '1');
        if (pattern[i] == '%' && next >= '1' && next <= '9' && n < arguments.size()) {
            out += arguments.begin()[n];
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

UntranslatedTexts::UntranslatedTexts() : saved_(CurrentTextTranslator()) {
    SetTextTranslator(nullptr);
}

UntranslatedTexts::~UntranslatedTexts() {
    SetTextTranslator(saved_);
}

}  // namespace vorlan
