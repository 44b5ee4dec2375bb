// The decoder's entry: reads the command line and the card images, hands each image to the
// decoder and writes what it holds. The exit status tells whether every card was sound.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "app/decode_program/card_report.hpp"
#include "app/decode_program/catalogue.hpp"
#include "app/decode_program/command_line.hpp"
#include "app/decode_program/picture/card_picture.hpp"
#include "app/decode_program/picture/collection_page.hpp"
#include "app/decode_program/read_comparison.hpp"
#include "card_image/card_image.hpp"
#include "decode/decode_card.hpp"
#include "language/words.hpp"

namespace {

using namespace torvelin;
namespace decode_program = torvelin::app::decode_program;
using decode_program::CommandLine;
using language::fill;
using language::Words;

// What the program says to people, on standard output and standard error, is in the user's
// language; its JSON and CSV are not (the reports make them in English). Its pictures and pages
// are in UTF-8, as they say, whatever the locale's character set.
using language::in_users_language::words;

constexpr int status_sound = 0;
constexpr int status_unsound = 1;
constexpr int status_unreadable = 2;

// The message names files and arguments as they were given: shown visibly, none of their bytes
// acts on the terminal.
void complain(const std::string& message) {
    std::fprintf(stderr, "torvelin-decode: %s\n", words.shown(message).c_str());
}

void write_out(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
}

// The card in the file, or nothing once its fault is on standard error.
std::optional<decode::CardRecord> read_card(const std::string& file) {
    try {
        return decode::decode_card(card_image::read_card_image(file));
    } catch (const card_image::CardImageError& error) {
        complain(error.what());
        return std::nullopt;
    }
}

// The files named, a directory standing for the files in it (not those whose name begins with a
// dot, nor its sub-directories), in name order. A directory that cannot be listed is reported.
std::vector<std::string> card_files(const std::vector<std::string>& names, int& status) {
    std::vector<std::string> files;
    for (const std::string& name : names) {
        std::error_code error;
        if (!std::filesystem::is_directory(name, error)) {
            files.push_back(name);
            continue;
        }
        std::vector<std::filesystem::path> inside;
        for (std::filesystem::directory_iterator entry(name, error), end; !error && entry != end;
             entry.increment(error)) {
            if (entry->path().filename().string().starts_with(".")) continue;
            std::error_code kind_error;
            if (entry->is_directory(kind_error)) continue;
            // A FIFO could hold the decoder for ever, a device give endless bytes.
            if (!entry->is_regular_file(kind_error)) {
                complain(fill(words("{1}: not a regular file, skipped"), {entry->path().string()}));
                continue;
            }
            inside.push_back(entry->path());
        }
        if (error) {
            complain(name + ": " + words.system_error(error.value()));
            status = std::max(status, status_unreadable);
            continue;
        }
        if (inside.empty()) {
            complain(fill(words("{1}: no card image in this directory"), {name}));
            status = std::max(status, status_unreadable);
            continue;
        }
        std::sort(inside.begin(), inside.end(),
                  [](const auto& a, const auto& b) { return a.filename() < b.filename(); });
        for (const auto& path : inside) files.push_back(path.string());
    }
    return files;
}

// Each card's picture as NAME.svg in the directory, NAME the card file's name without its
// extension. Two cards that would take one name are not drawn over each other: the second is
// refused.
class PictureFiles {
public:
    explicit PictureFiles(const std::string& directory) : directory_(directory) {}

    // Makes the directory if it is missing; false once the failure is on standard error.
    bool make_directory() const {
        std::error_code error;
        std::filesystem::create_directories(directory_, error);
        if (error) complain(directory_.string() + ": " + words.system_error(error.value()));
        return !error;
    }

    // False once the failure is on standard error.
    bool write(const std::string& file, const decode::CardRecord& record) {
        const std::filesystem::path name =
            std::filesystem::path(file).filename().replace_extension(".svg");
        const std::filesystem::path path = directory_ / name;
        if (!taken_.insert(name).second) {
            complain(fill(words("{1}: another card of this run is drawn there; {2} is not"),
                          {path.string(), file}));
            return false;
        }
        // A card image named NAME.svg in the directory itself is never drawn over.
        std::error_code same_error;
        if (std::filesystem::equivalent(path, file, same_error)) {
            complain(fill(words("{1}: the card image itself; its picture is not written"),
                          {path.string()}));
            return false;
        }
        const std::string picture =
            decode_program::card_picture_svg(file, record, Words::users_in_utf8());
        std::FILE* out = std::fopen(path.c_str(), "wb");
        const bool written =
            out != nullptr && std::fwrite(picture.data(), 1, picture.size(), out) == picture.size();
        const int failure = errno;
        if (out == nullptr || std::fclose(out) != 0 || !written) {
            complain(path.string() + ": " + words.system_error(written ? errno : failure));
            return false;
        }
        return true;
    }

private:
    std::filesystem::path directory_;
    std::set<std::filesystem::path> taken_;
};

int run_reports(const CommandLine& line) {
    int status = status_sound;
    std::vector<decode_program::CatalogueEntry> entries;
    std::size_t unreadable = 0;
    bool first = true;
    const std::vector<std::string> files = card_files(line.files, status);
    const bool pictures = line.format == decode_program::Format::svg;
    if (pictures && line.output_directory.empty() && files.size() > 1) {
        // Never fewer than two: one picture goes to standard output.
        complain(fill(words("{1} card images give as many pictures: name a directory for them "
                            "with --output (see torvelin-decode --help)"),
                      {std::to_string(files.size())}));
        return status_unreadable;
    }
    PictureFiles picture_files(line.output_directory);
    if (pictures && !line.output_directory.empty() && !picture_files.make_directory())
        return status_unreadable;
    for (const std::string& file : files) {
        std::optional<decode::CardRecord> record = read_card(file);
        if (!record) {
            status = std::max(status, status_unreadable);
            ++unreadable;
            continue;
        }
        if (!record->consistent()) status = std::max(status, status_unsound);
        if (pictures && !line.output_directory.empty()) {
            if (!picture_files.write(file, *record)) status = std::max(status, status_unreadable);
        } else if (pictures) {
            write_out(decode_program::card_picture_svg(file, *record, Words::users_in_utf8()));
        } else if (line.mode == decode_program::Mode::table ||
                   line.mode == decode_program::Mode::page) {
            entries.push_back({file, *record});
        } else if (line.format == decode_program::Format::json) {
            write_out(decode_program::card_report_json(file, *record));
        } else {
            if (!first) write_out("\n");
            write_out(decode_program::card_report_text(file, *record, words));
            first = false;
        }
    }
    if (line.mode == decode_program::Mode::page)
        write_out(
            decode_program::collection_page_html(entries, unreadable, Words::users_in_utf8()));
    if (line.mode == decode_program::Mode::table) {
        write_out(line.format == decode_program::Format::csv
                      ? decode_program::catalogue_csv(entries)
                      : decode_program::catalogue_table(entries, words));
    }
    return status;
}

int run_comparison(const CommandLine& line) {
    const std::optional<decode::CardRecord> first = read_card(line.files[0]);
    const std::optional<decode::CardRecord> second = read_card(line.files[1]);
    if (!first || !second) return status_unreadable;
    const decode_program::ComparedRead a{line.files[0], *first};
    const decode_program::ComparedRead b{line.files[1], *second};
    if (line.format == decode_program::Format::svg)
        write_out(decode_program::comparison_picture_svg(a, b, Words::users_in_utf8()));
    else if (line.format == decode_program::Format::json)
        write_out(decode_program::comparison_json(a, b));
    else
        write_out(decode_program::comparison_text(a, b, words));
    return first->bits == second->bits ? status_sound : status_unsound;
}

int run(std::span<const char* const> arguments) {
    CommandLine line;
    try {
        line = decode_program::parse_command_line(arguments);
    } catch (const decode_program::UsageError& error) {
        complain(fill(words("{1} (see torvelin-decode --help)"), {error.what()}));
        return status_unreadable;
    }
    if (line.help) {
        write_out(decode_program::help_text(words));
    } else if (line.version) {
        write_out("torvelin-decode " TORVELIN_VERSION "\n");
    }
    const int status = line.help || line.version                    ? 0
                       : line.mode == decode_program::Mode::compare ? run_comparison(line)
                                                                    : run_reports(line);
    // Output that did not all reach its file (a full disk, a closed pipe) is a failure too.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        complain(fill(words("standard output: {1}"), {words.system_error(errno)}));
        return status_unreadable;
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    language::choose_users_language();
    try {
        return run(std::span<const char* const>(argv + 1, static_cast<std::size_t>(argc - 1)));
    } catch (const std::exception& failure) {
        complain(failure.what());
        return status_unreadable;
    }
}
