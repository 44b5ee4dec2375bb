/*
 * Turns the arguments of torvelin-decode into a CommandLine, or throws a UsageError with a message
 * for the user. One pass collects files and notes options in local flags; the combinations are
 * checked afterwards, so the order in which options are typed does not matter. Only then are the
 * flags turned into a mode and a format, and last the number of files is checked. No file is
 * opened here: a directory counts as one argument.
 */
#include "app/decode_program/command_line.hpp"

#include <string_view>

#include "language/words.hpp"

namespace torvelin::app::decode_program {

using language::fill;
using language::Words;

// Kept within 80 columns, the width of the terminal it is most often read on, in every language.
const char* help_text(Words words) {
    // The lines join into one string, so the help is looked up as a single message and not line by
    // line.
    return words(
        "Usage: torvelin-decode [--json] FILE|DIRECTORY...\n"
        "       torvelin-decode --table [--csv] FILE|DIRECTORY...\n"
        "       torvelin-decode --compare [--json|--svg] FIRST SECOND\n"
        "       torvelin-decode --svg [--output DIRECTORY] FILE|DIRECTORY...\n"
        "       torvelin-decode --html FILE|DIRECTORY...\n"
        "       torvelin-decode --help | --version\n"
        "\n"
        "Says what the image of a French first-generation phone card holds: its bytes,\n"
        "its kind, its three check words, its face value, the units used and left, the\n"
        "used-up mark, and each rule of a sound image that fails. Fields whose meaning\n"
        "is not certain are shown raw, with their bits. A card image is a \".CAR\" dump,\n"
        "256 binary digits or 64 hexadecimal digits; a directory stands for its files,\n"
        "in name order.\n"
        "\n"
        "Options:\n"
        "  --json     one JSON object per card, on one line\n"
        "  --table    one row per card: file, kind, face value, units left, used up,\n"
        "             checks\n"
        "  --csv      the table as comma-separated values, for a spreadsheet\n"
        "  --compare  whether two reads of one card agree, and which bits differ\n"
        "  --svg      a picture of the card's bits (SVG), each cell drawn by its field;\n"
        "             with --compare, both reads side by side\n"
        "  --output DIRECTORY\n"
        "             with --svg, one NAME.svg per card in the directory, not standard\n"
        "             output (needed for more than one card)\n"
        "  --html     one page (HTML) for the whole collection: a summary, then each\n"
        "             card's picture and catalogue row; it prints as it shows\n"
        "  --help     print this help and exit\n"
        "  --version  print the version and exit\n"
        "\n"
        "Exit status: 0 when every card is a consistent French first-generation card\n"
        "(with --compare: the reads agree); 1 when one is of another kind, inconsistent\n"
        "or of a face value not known (with --compare: the reads differ); 2 when a file\n"
        "cannot be read as a card image or the command line is wrong.\n"
        "\n"
        "The manual: man torvelin-decode\n");
}

CommandLine parse_command_line(std::span<const char* const> arguments) {
    const Words words = Words::users();
    CommandLine line;
    bool table = false;
    bool csv = false;
    bool json = false;
    bool svg = false;
    bool html = false;
    bool output_given = false;
    // Set by "--"; from then on even a word such as "--json" is taken as a file name.
    bool options_end = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view word = arguments[i];
        // A lone "-" counts as a file name, although it starts like an option.
        if (options_end || word == "-" || !word.starts_with("-")) {
            line.files.emplace_back(word);
        } else if (word == "--") {
            options_end = true;
        } else if (word == "--help" || word == "-h") {
            // Parsing goes on after this, so an unknown option later on the line is still an
            // error.
            line.help = true;
        } else if (word == "--version") {
            line.version = true;
        } else if (word == "--json") {
            json = true;
        } else if (word == "--table") {
            table = true;
        } else if (word == "--csv") {
            csv = true;
        } else if (word == "--compare") {
            line.mode = Mode::compare;
        } else if (word == "--svg") {
            svg = true;
        } else if (word == "--html") {
            html = true;
        } else if (word == "--output" || word.starts_with("--output=")) {
            // With "--output" as the last word there is no next argument to read, so this must
            // come before the ++i below.
            if (word == "--output" && i + 1 == arguments.size())
                throw UsageError(words("--output needs a directory"));
            // The separate form takes the next word whatever it looks like, even "--svg", and ++i
            // keeps the loop from reading it again. The joined form drops the 9 characters of
            // "--output=", so "--output=out" gives "out". If the option is repeated, the last
            // directory counts.
            line.output_directory = word == "--output" ? arguments[++i] : word.substr(9);
            // Catches "--output=" with nothing after it as well as an empty next argument. An
            // empty directory would otherwise mean standard output.
            if (line.output_directory.empty())
                throw UsageError(words("--output needs a directory"));
            output_given = true;
        } else {
            throw UsageError(fill(words("unknown option {1}"), {word}));
        }
    }
    // Help and version need no file and skip the checks of combinations below, so "--help --json
    // --csv" is accepted.
    if (line.help || line.version) return line;

    // The first conflict found is the one reported: "--compare --json --table" gets this message
    // and not the next. JSON and SVG remain allowed with --compare.
    if (line.mode == Mode::compare && (table || csv))
        throw UsageError(words("--compare gives no table"));
    if (json && (table || csv)) throw UsageError(words("--json and a table cannot go together"));
    if (svg && (json || table || csv))
        throw UsageError(words("--svg draws a picture, not a table or JSON"));
    if (html && (json || table || csv || svg || line.mode == Mode::compare))
        throw UsageError(words("--html makes a page of its own, with no other output"));
    // A comparison makes one picture out of two files, so a directory for one picture per card
    // does not apply to it.
    if (output_given && (!svg || line.mode == Mode::compare))
        throw UsageError(words("--output goes with --svg of one card or more"));
    // The checks above have ruled out clashes, so these assignments cannot undo one another:
    // compare mode never gets here with a table or a page. --csv alone is enough to ask for a
    // table. A page keeps the text format.
    if (table || csv) line.mode = Mode::table;
    if (html) line.mode = Mode::page;
    if (json) line.format = Format::json;
    if (csv) line.format = Format::csv;
    if (svg) line.format = Format::svg;

    // This comes before the test for no files, so --compare without any is told that two are
    // needed. The two English forms are the same, but the count lets another language choose its
    // own plural.
    if (line.mode == Mode::compare && line.files.size() != 2)
        throw UsageError(
            fill(words.plural("--compare needs two card images, {1} given",
                              "--compare needs two card images, {1} given", line.files.size()),
                 {std::to_string(line.files.size())}));
    if (line.files.empty()) throw UsageError(words("no card image given"));
    return line;
}

}  // namespace torvelin::app::decode_program
