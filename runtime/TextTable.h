// What every table of texts shares: the language the user reads, the choice between a
// kind of table's two languages, and messages that can be shown in either. The program's
// own texts are in runtime/Texts.h; the tools keep theirs in tools/ToolTexts.h.
//
// The language follows the user: MORRAVIX_LANG=ja or en when set, else the system's user
// interface language (Japanese for Japanese, English for any other).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace morravix {

enum class Language { Japanese, English };

// MORRAVIX_LANG ("ja" or "en") when set to one of them, else the system's language.
Language userLanguage();

// The two tables of one kind of texts. A table is a struct of std::string_view members;
// its kind names its pair by specializing textTables(), next to the tables themselves.
template <class Table>
struct TextTables {
    const Table& japanese;
    const Table& english;
    const Table& in(Language language) const { return language == Language::Japanese ? japanese : english; }
    const Table& forUser() const { return in(userLanguage()); }
};

template <class Table>
const TextTables<Table>& textTables();

// One text of a table, in whichever language it is shown: `&Texts::cannotWrite`, or a
// member of any other kind of table.
class Text {
public:
    template <class Table>
    Text(std::string_view Table::*member)
        : japanese_(&(textTables<Table>().japanese.*member)), english_(&(textTables<Table>().english.*member)) {}
    std::string_view in(Language language) const { return language == Language::Japanese ? *japanese_ : *english_; }

private:
    const std::string_view* japanese_;
    const std::string_view* english_;
};

// Placeholders: "%s" for a text, "%d" for a number, filled in the order they stand.
// `pattern` with its placeholders filled by `args` in order; placeholders left over stay.
std::string fillPlaceholders(std::string_view pattern, const std::vector<std::string>& args);

// A text with what fills its placeholders, so that it can be shown in either language: the
// tools' JSON shows errors in Japanese whatever the user reads.
class Message {
public:
    Message(Text text, std::vector<std::string> args = {}) : text_(text), args_(std::move(args)) {}
    template <class Table>
    Message(std::string_view Table::*member, std::vector<std::string> args = {}) : Message(Text(member), std::move(args)) {}
    std::string text(Language language = userLanguage()) const { return fillPlaceholders(text_.in(language), args_); }

private:
    Text text_;
    std::vector<std::string> args_;
};

namespace native {
// True when the system's user interface language is Japanese.
bool systemLanguageIsJapanese();
} // namespace native

} // namespace morravix
