#pragma once

// The words of a text for people, in the language that the user's locale names, as the programs
// of a Debian system choose it, or in English. The English is the key of every catalogue: a text
// with no translation is said in English, and so is every text where the locale names no
// language that has a catalogue. What programs read (JSON, CSV) is made of English words
// whatever the locale, since programs match them.

#include <initializer_list>
#include <string>
#include <string_view>

namespace torvelin::language {

class Words {
public:
    // The user's language, once choose_users_language() has read it; English before.
    static constexpr Words users() { return Words(true); }
    // The user's language in UTF-8 whatever the locale's character set: for a file that says it
    // is UTF-8 (a picture, a page), which is read elsewhere than in the user's terminal.
    static constexpr Words users_in_utf8() { return Words(true, true); }
    // English whatever the locale: the words that programs match.
    static constexpr Words english() { return Words(false); }

    const char* operator()(const char* english) const;
    // The same for a text kept as a view, such as a field's name in the card's layout.
    std::string_view operator()(std::string_view english) const;
    // The form for the count: English has two, other languages have their own rule (French
    // takes the singular for 0 and 1).
    const char* plural(const char* singular, const char* plural_form, unsigned long count) const;
    // The system's own words for an error number, such as "No such file or directory".
    std::string system_error(int number) const;
    // A name or a message that holds one, as the user's terminal may show it (control
    // characters as escapes, in the locale's character set); in UTF-8's rules for English.
    std::string shown(std::string_view text) const;

private:
    explicit constexpr Words(bool translated, bool utf8 = false)
        : translated_(translated), utf8_(utf8) {}
    bool translated_;
    bool utf8_;
};

// The words of a file whose every text for people is in the user's language, shared by every
// such file (`using language::in_users_language::words;`), so that files built together agree.
namespace in_users_language {
inline constexpr Words words = Words::users();
}

// A text kept in a table to be put in words where it is said (words(text)): marked so that the
// catalogues hold it too.
constexpr const char* to_be_said(const char* english) {
    return english;
}

// The pattern with each {N} replaced by the N-th value (from 1): a translation may need the
// values in another order than the English has them.
std::string fill(std::string_view pattern, std::initializer_list<std::string_view> values);

// Reads which language the user's locale names (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) and its
// character set, and where the catalogues are: TORVELIN_LOCALE_DIR when it is set, else the
// locale directory of the installation the program belongs to. Called once as a program starts. The
// process's own locale stays what it was, so no number or text of the program follows the locale by
// accident: only the words asked of Words::users() do.
void choose_users_language();

}  // namespace torvelin::language
