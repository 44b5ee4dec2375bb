#include "language/words.hpp"

#include <langinfo.h>
#include <libintl.h>
#include <locale.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "encoding/visible_text.hpp"

namespace torvelin::language {

namespace {

constexpr const char* domain = "torvelin";

// The one state the words share, set once at the start, before anything is said: the user's
// locale for the messages and their character set, or none for English; and the same messages
// in UTF-8.
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables)
locale_t users_locale = nullptr;
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables)
locale_t users_utf8_locale = nullptr;

// The catalogue's words, looked up under the user's locale for this call alone: gettext gives
// them in the character set of the locale in use.
template <typename Lookup>
const char* in_users_locale(bool utf8, const char* english, Lookup lookup) {
    const locale_t locale = utf8 ? users_utf8_locale : users_locale;
    if (locale == nullptr) return english;
    const locale_t previous = uselocale(locale);
    const char* words = lookup();
    uselocale(previous);
    return words;
}

}  // namespace

const char* Words::operator()(const char* english) const {
    if (!translated_) return english;
    return in_users_locale(utf8_, english, [english] { return dgettext(domain, english); });
}

std::string_view Words::operator()(std::string_view english) const {
    const std::string key(english);
    const char* words = (*this)(key.c_str());
    return words == key.c_str() ? english : std::string_view(words);
}

const char* Words::plural(const char* singular, const char* plural_form,
                          unsigned long count) const {
    const char* english = count == 1 ? singular : plural_form;
    if (!translated_) return english;
    return in_users_locale(utf8_, english,
                           [&] { return dngettext(domain, singular, plural_form, count); });
}

std::string Words::system_error(int number) const {
    const locale_t locale = utf8_ ? users_utf8_locale : users_locale;
    if (!translated_ || locale == nullptr) return std::system_category().message(number);
    return strerror_l(number, locale);
}

std::string Words::shown(std::string_view text) const {
    if (!translated_ || utf8_ || users_locale == nullptr) return encoding::made_visible(text);
    return encoding::made_visible(
        text, encoding::terminal_bytes_of(nl_langinfo_l(CODESET, users_locale)));
}

std::string fill(std::string_view pattern, std::initializer_list<std::string_view> values) {
    std::string text;
    std::size_t at = 0;
    while (at < pattern.size()) {
        const std::size_t first_open = pattern.find('{', at);
        const std::size_t close =
            first_open == std::string_view::npos ? first_open : pattern.find('}', first_open);
        if (close == std::string_view::npos) break;
        // The brace nearest the closing one opens the placeholder: "{{1}}" is a value in braces.
        const std::size_t open = pattern.rfind('{', close);
        text += pattern.substr(at, open - at);
        const std::string_view number = pattern.substr(open + 1, close - open - 1);
        std::size_t index = 0;
        for (const char digit : number) {
            if (digit < '0' || digit > '9') {
                index = 0;
                break;
            }
            index = index * 10 + static_cast<std::size_t>(digit - '0');
        }
        if (index >= 1 && index <= values.size() && !number.empty()) {
            text += *(values.begin() + (index - 1));
        } else {
            text += pattern.substr(open, close - open + 1);
        }
        at = close + 1;
    }
    return text += pattern.substr(at);
}

void choose_users_language() {
    std::string directory;
    if (const char* chosen = std::getenv("TORVELIN_LOCALE_DIR");
        chosen != nullptr && *chosen != '\0') {
        directory = chosen;
    } else {
        std::error_code error;
        const std::filesystem::path program =
            std::filesystem::read_symlink("/proc/self/exe", error);
        if (!error)
            directory =
                (program.parent_path() / TORVELIN_LOCALE_DIR_FROM_PROGRAMS).lexically_normal();
    }
    if (!directory.empty()) bindtextdomain(domain, directory.c_str());
    // A locale that is not installed leaves the program in English, as it leaves every program.
    users_locale = newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, "", nullptr);
    if (users_locale != nullptr) {
        const locale_t copy = duplocale(users_locale);
        users_utf8_locale = copy != nullptr ? newlocale(LC_CTYPE_MASK, "C.UTF-8", copy) : nullptr;
        if (users_utf8_locale == nullptr && copy != nullptr) freelocale(copy);
    }
}

}  // namespace torvelin::language
