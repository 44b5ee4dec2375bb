#include "runtime/files/file_service.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/file_fixture.hpp"

namespace torvelin {
namespace {

using testing_support::card_dump_bytes;
using testing_support::error_number_of;
using testing_support::FileServiceOnTree;
using testing_support::FileSizeLimit;
using testing_support::FileTree;
using testing_support::print_card_dump;
using testing_support::read_file;
using testing_support::size_on_disk;
using testing_support::write_file;

// The card dump reaches the disk in two writes: the first 512 bytes when the 513th is printed
// (after the old content, if any, was cut), the last 80 at the close.
TEST(FileOutput, CardDumpIsWrittenAtThe513thByteAndAtTheClose) {
    for (const std::string& old_content : {std::string(), std::string(1000, 'Z')}) {
        SCOPED_TRACE(old_content.size());
        FileServiceOnTree on;
        const auto path = on.tree.cartes / "CARTE.CAR";
        if (!old_content.empty()) write_file(path, old_content);
        on.service.open_file("CARTE.CAR", 1);
        print_card_dump(on.service.lookup_for_print(1), [&](int printed) {
            if (printed <= 512) {
                ASSERT_EQ(size_on_disk(path), old_content.size()) << printed;
            } else {
                ASSERT_EQ(size_on_disk(path), 512u) << printed;
            }
        });
        EXPECT_EQ(on.files.write_sizes, (std::vector<std::size_t>{512}));
        on.service.close_files({});
        EXPECT_EQ(on.files.write_sizes, (std::vector<std::size_t>{512, 80}));
        EXPECT_EQ(read_file(path), card_dump_bytes());
        EXPECT_EQ(card_dump_bytes().size(), 592u);
    }
}

TEST(FileOutput, OpenAndCloseWithNothingPrintedLeavesAnEmptyFile) {
    FileServiceOnTree on;
    write_file(on.tree.cartes / "OLD.CAR", "old content");
    on.service.open_file("OLD.CAR", 1);
    on.service.open_file("NEW.CAR", 2);
    EXPECT_EQ(size_on_disk(on.tree.cartes / "OLD.CAR"), 11u);
    EXPECT_EQ(size_on_disk(on.tree.cartes / "NEW.CAR"), 0u);
    on.service.close_files({});
    EXPECT_EQ(size_on_disk(on.tree.cartes / "OLD.CAR"), 0u);
    EXPECT_EQ(size_on_disk(on.tree.cartes / "NEW.CAR"), 0u);
    EXPECT_TRUE(on.files.write_sizes.empty());
}

TEST(FileOutput, AFullBufferIsWrittenOnlyWhenTheNextByteArrivesOrAtTheClose) {
    FileServiceOnTree on;
    const auto path = on.tree.cartes / "X.CAR";
    write_file(path, std::string(1000, 'Z'));
    on.service.open_file("X.CAR", 1);
    auto& file = on.service.lookup_for_print(1);
    file.write_text(std::string(512, 'A'));
    file.end_of_print();
    EXPECT_TRUE(on.files.write_sizes.empty());
    EXPECT_EQ(size_on_disk(path), 1000u);
    on.service.close_files({});
    EXPECT_EQ(on.files.write_sizes, (std::vector<std::size_t>{512}));
    EXPECT_EQ(read_file(path), std::string(512, 'A'));
}

TEST(FileOutput, RecordLengthGivesTheBufferSize) {
    FileServiceOnTree on;
    on.service.open_file("X.CAR", 1, 16);
    on.service.lookup_for_print(1).write_text(std::string(40, 'A'));
    EXPECT_EQ(on.files.write_sizes, (std::vector<std::size_t>{16, 16}));
    on.service.close_files({});
    EXPECT_EQ(on.files.write_sizes, (std::vector<std::size_t>{16, 16, 8}));
    for (const std::int16_t length : {std::int16_t{0}, std::int16_t{-2}, std::int16_t{-32768}}) {
        SCOPED_TRACE(length);
        EXPECT_EQ(error_number_of([&] { on.service.open_file("Y.CAR", 1, length); }), 5);
    }
    EXPECT_FALSE(std::filesystem::exists(on.tree.cartes / "Y.CAR"));
}

// Bytes go to a file as printed: no translation, no end mark; the column counts as the fit rule
// needs it.
TEST(FileOutput, BytesAreWrittenUnchangedAndTheColumnFollowsThem) {
    FileServiceOnTree on;
    on.service.open_file("X.CAR", 1);
    auto& file = on.service.lookup_for_print(1);
    EXPECT_EQ(file.width(), 255);
    EXPECT_EQ(file.column(), 1);
    file.write_text("A\tB\x1A\xFF");
    EXPECT_EQ(file.column(), 4);  // tab and 1Ah move nothing; FFh is a character
    file.write_byte(0x0A);
    EXPECT_EQ(file.column(), 4);
    file.line_end();
    EXPECT_EQ(file.column(), 1);
    file.write_text("C");
    on.service.close_files({});
    EXPECT_EQ(read_file(on.tree.cartes / "X.CAR"), "A\tB\x1A\xFF\n\r\nC");
}

TEST(FileOutput, OnlyOpenNumbersCanBePrintedTo) {
    FileServiceOnTree on;
    on.service.open_file("X.CAR", 1);
    on.service.close_files({});
    for (const int number : {1, 2, 0, -1, 256, 255}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(error_number_of(
                      [&] { on.service.lookup_for_print(static_cast<std::int16_t>(number)); }),
                  52);
    }
}

TEST(FileOutput, AFileOrANumberCannotBeOpenTwice) {
    FileServiceOnTree on;
    on.service.open_file("CARTE.CAR", 1);
    EXPECT_EQ(error_number_of([&] { on.service.open_file("carte.car", 2); }), 55);
    EXPECT_EQ(error_number_of([&] { on.service.open_file("C:\\CARTES\\CARTE.CAR", 3); }), 55);
    EXPECT_EQ(error_number_of([&] { on.service.open_file("B.CAR", 1); }), 55);
    EXPECT_FALSE(std::filesystem::exists(on.tree.cartes / "B.CAR"));
    // The refused numbers are still free.
    on.service.open_file("B.CAR", 2);
    on.service.lookup_for_print(2).write_text("B");
    on.service.lookup_for_print(1).write_text("A");
    on.service.close_files({});
    EXPECT_EQ(read_file(on.tree.cartes / "CARTE.CAR"), "A");
    EXPECT_EQ(read_file(on.tree.cartes / "B.CAR"), "B");
}

// The checks of open file come in a fixed order; each failure leaves nothing made and the number
// free.
TEST(FileOutput, OpenChecksComeInTheirOrder) {
    struct Case {
        std::string name;
        std::int16_t number;
        std::int16_t record_length;
        int error;
    };
    const std::vector<Case> cases = {
        {"", 1, -1, 52},                              // an empty name before the number
        {"A+B", 0, -1, 64},                           // the name before the number
        {"Q:X", 300, -1, 68},                         // the drive before the number
        {"KYBD:", 0, -1, 52},                         // the number before the device
        {"X*.CAR", 9, 0, 64},                         // the name before the record length
        {"X", 9, 0, 5},                               // the record length before the open
        {"PIPE:", 9, 0, 5},                           // the record length before the device
        {"KYBD:", 9, -1, 54},    {"A+B", 1, -1, 64},  // the name before the number that is open
        {"KYBD:", 1, -1, 55},                         // the open number before the device
        {"NODIR\\X", 1, -1, 55},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " " + std::to_string(c.number));
        FileServiceOnTree on;
        on.service.open_file("OPEN.CAR", 1);
        EXPECT_EQ(error_number_of([&] { on.service.open_file(c.name, c.number, c.record_length); }),
                  c.error);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(on.tree.cartes),
                                std::filesystem::directory_iterator()),
                  1);
        if (c.number != 1 && c.number >= 1 && c.number <= 255) {
            EXPECT_EQ(error_number_of([&] { on.service.lookup_for_print(c.number); }), 52);
        }
    }
}

TEST(FileOutput, CloseFilesClosesTheListedNumbersThatAreOpen) {
    FileServiceOnTree on;
    on.service.close_files({});  // nothing open: nothing to do
    on.service.open_file("A.CAR", 1);
    on.service.open_file("B.CAR", 2);
    on.service.lookup_for_print(1).write_text("A");
    on.service.lookup_for_print(2).write_text("B");
    const std::int16_t listed[] = {2, 7, 300};
    on.service.close_files(listed);
    EXPECT_EQ(read_file(on.tree.cartes / "B.CAR"), "B");
    EXPECT_EQ(error_number_of([&] { on.service.lookup_for_print(2); }), 52);
    on.service.lookup_for_print(1).write_text("A");
    EXPECT_EQ(size_on_disk(on.tree.cartes / "A.CAR"), 0u);
    on.service.close_all();
    EXPECT_EQ(read_file(on.tree.cartes / "A.CAR"), "AA");
}

TEST(FileOutput, WhatIsStillOpenWhenTheServiceGoesIsWritten) {
    FileTree tree;
    platform::HostFiles files{tree.settings()};
    testing_support::MemoryScreen screen;
    testing_support::ConsoleBytes console;
    {
        runtime::FileService service{files, screen.screen, console};
        service.open_file("X.CAR", 1);
        service.lookup_for_print(1).write_text("kept");
    }
    EXPECT_EQ(read_file(tree.cartes / "X.CAR"), "kept");
}

// A name the host opens as a device is written a byte at a time: each byte when the next one
// comes and at the end of the print statement, never 1Ah, and nothing is cut.
TEST(DeviceOutput, AnOrdinaryNameThatIsADeviceIsWrittenByteByByte) {
    FileServiceOnTree on;
    std::filesystem::create_symlink("/dev/null", on.tree.cartes / "NUL.CAR");
    on.service.open_file("NUL.CAR", 1);
    auto& device = on.service.lookup_for_print(1);
    device.write_text(
        "A\x1A"
        "B");
    EXPECT_EQ(on.files.write_sizes, (std::vector<std::size_t>{1}));
    EXPECT_EQ(device.column(), 3);
    device.end_of_print();
    EXPECT_EQ(on.files.write_sizes, (std::vector<std::size_t>{1, 1}));
    device.line_end();
    device.end_of_print();
    EXPECT_EQ(on.files.write_sizes, (std::vector<std::size_t>{1, 1, 1, 1}));
    on.service.close_files({});
    EXPECT_EQ(on.files.write_sizes.size(), 4u);
}

// The screen device writes on the display with the display's column, even while standard output
// is redirected (as it is here): nothing of it reaches standard output.
TEST(DeviceOutput, ScreenDeviceWritesOnTheDisplay) {
    FileServiceOnTree on;
    on.service.open_file("SCRN:.CAR", 1);
    auto& device = on.service.lookup_for_print(1);
    EXPECT_EQ(device.width(), 80);
    device.write_text("1 ");
    device.write_byte('X');
    EXPECT_EQ(device.column(), 4);
    device.line_end();
    EXPECT_EQ(device.column(), 1);
    on.service.close_files({});
    const platform::Frame& frame = on.screen.display.shown();
    EXPECT_EQ(frame.at(0, 0).character, '1');
    EXPECT_EQ(frame.at(0, 2).character, 'X');
    EXPECT_EQ(on.screen.screen.cursor(), (runtime::CursorPosition{2, 1}));
    EXPECT_EQ(on.screen.handles.output(), "");
}

TEST(DeviceOutput, ConsoleDeviceSendsEachByteAtOnceButFFh) {
    FileServiceOnTree on;
    on.service.open_file("cons:", 1);
    auto& console = on.service.lookup_for_print(1);
    EXPECT_EQ(console.width(), 255);
    console.write_text(
        "A\xFF"
        "B");
    EXPECT_EQ(on.console.bytes, "AB");
    console.line_end();
    EXPECT_EQ(on.console.bytes, "AB\r\n");
    EXPECT_EQ(console.column(), 1);
    EXPECT_TRUE(on.files.write_sizes.empty());
}

TEST(DeviceOutput, PrinterWordsTakeTheirOptionsAndThenThePrinter) {
    struct Case {
        std::string name;
        int error;
    };
    const std::vector<Case> cases = {
        {"LPT1:", 0},      {"lpt1:bin", 0},         {"LPT1:   ", 0},   {"LPT1: Bin ", 0},
        {"LPT1:.CAR", 64}, {"LPT1:BINX", 64},       {"LPT1:B IN", 64}, {"LPT2:", 68},
        {"LPT2:.CAR", 64},  // the options before the printer
        {"COM1:", 68},     {"COM2:9600,N,8,1", 68}, {"COM1:.CAR", 64}, {"COM2:96X", 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileServiceOnTree on;
        EXPECT_EQ(error_number_of([&] { on.service.open_file(c.name, 1); }), c.error);
    }
}

TEST(DeviceOutput, PrinterGetsEachStatementWhenItEnds) {
    FileServiceOnTree on;
    const auto printer = on.tree.root / "LPT1.PRN";
    write_file(printer, "earlier\r\n");
    on.service.open_file("LPT1:", 1);
    auto& device = on.service.lookup_for_print(1);
    device.write_text("AB");
    device.line_end();
    device.end_of_print();
    EXPECT_EQ(read_file(printer), "earlier\r\nAB\r\n");
    on.service.close_files({});
    EXPECT_EQ(read_file(printer), "earlier\r\nAB\r\n");
}

// A full disk while printing: what fitted stays in the file, the file is closed and its number
// free before the error arrives.
TEST(FileFaults, DiskFullWhilePrinting) {
    FileServiceOnTree on;
    const auto path = on.tree.cartes / "CARTE.CAR";
    const long descriptors = testing_support::open_descriptor_count();
    on.service.open_file("CARTE.CAR", 1);
    int error = 0;
    {
        FileSizeLimit limit(300);
        error = error_number_of([&] { print_card_dump(on.service.lookup_for_print(1)); });
    }
    EXPECT_EQ(error, 61);
    EXPECT_EQ(testing_support::open_descriptor_count(), descriptors);
    EXPECT_EQ(read_file(path), card_dump_bytes().substr(0, 300));
    EXPECT_EQ(error_number_of([&] { on.service.lookup_for_print(1); }), 52);
    on.service.close_files({});
    on.service.open_file("CARTE.CAR", 1);  // the number is free again
}

TEST(FileFaults, DiskFullAtTheClose) {
    FileServiceOnTree on;
    const auto path = on.tree.cartes / "CARTE.CAR";
    const long descriptors = testing_support::open_descriptor_count();
    on.service.open_file("CARTE.CAR", 1);
    print_card_dump(on.service.lookup_for_print(1));
    int error = 0;
    {
        FileSizeLimit limit(550);
        error = error_number_of([&] { on.service.close_files({}); });
    }
    EXPECT_EQ(error, 61);
    EXPECT_EQ(testing_support::open_descriptor_count(), descriptors);
    EXPECT_EQ(read_file(path), card_dump_bytes().substr(0, 550));
    EXPECT_EQ(error_number_of([&] { on.service.lookup_for_print(1); }), 52);
    EXPECT_EQ(error_number_of([&] { on.service.close_files({}); }), 0);
}

// A close-all that fails on one file has released it; the next close-all goes on with the rest.
TEST(FileFaults, CloseAllAfterAFailureClosesTheRest) {
    FileServiceOnTree on;
    on.service.open_file("A.CAR", 1);
    on.service.open_file("B.CAR", 2);
    on.service.lookup_for_print(1).write_text(std::string(150, 'A'));
    on.service.lookup_for_print(2).write_text(std::string(50, 'B'));
    {
        FileSizeLimit limit(100);
        EXPECT_EQ(error_number_of([&] { on.service.close_all(); }), 61);
        EXPECT_EQ(size_on_disk(on.tree.cartes / "B.CAR"), 0u);
        EXPECT_EQ(error_number_of([&] { on.service.close_all(); }), 0);
    }
    EXPECT_EQ(read_file(on.tree.cartes / "A.CAR"), std::string(100, 'A'));
    EXPECT_EQ(read_file(on.tree.cartes / "B.CAR"), std::string(50, 'B'));
}

// Host conditions met at the open, or at the first byte for a device that takes nothing.
TEST(FileFaults, HostConditionsGiveTheirErrors) {
    struct Case {
        std::string what;
        std::function<void(const std::filesystem::path& cartes)> make;
        int error;
        bool when_printing;
    };
    const std::vector<Case> cases = {
        {"a directory of the name is missing", [](const auto&) {}, 76, false},
        {"the name is a directory",
         [](const auto& cartes) { std::filesystem::create_directory(cartes / "X.CAR"); }, 75,
         false},
        {"a directory of the name is a file",
         [](const auto& cartes) { write_file(cartes / "NODIR", ""); }, 76, false},
        {"a pipe that nobody reads",
         [](const auto& cartes) { ::mkfifo((cartes / "X.CAR").c_str(), 0666); }, 68, false},
        {"a device that takes no byte",
         [](const auto& cartes) { std::filesystem::create_symlink("/dev/full", cartes / "X.CAR"); },
         57, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileServiceOnTree on;
        c.make(on.tree.cartes);
        const std::string name = c.error == 76 ? "NODIR\\X.CAR" : "X.CAR";
        if (!c.when_printing) {
            EXPECT_EQ(error_number_of([&] { on.service.open_file(name, 1); }), c.error);
        } else {
            on.service.open_file(name, 1);
            EXPECT_EQ(error_number_of([&] { on.service.lookup_for_print(1).write_text("AB"); }),
                      c.error);
        }
        EXPECT_EQ(error_number_of([&] { on.service.lookup_for_print(1); }), 52);
    }
}

// A program that is running cannot be written to: the host refuses, as it does for a file held
// by another. The program is a copy, so nothing else is at stake if the host let the open through.
TEST(FileFaults, AFileInUseIsRefused) {
    FileServiceOnTree on;
    const auto program = on.tree.cartes / "X.CAR";
    std::filesystem::copy_file("/bin/sleep", program);
    std::filesystem::permissions(program, std::filesystem::perms(0755));
    const auto size = size_on_disk(program);
    // The pipe's writing end closes with the exec: its end of file tells that the program runs.
    int started[2];
    ASSERT_EQ(::pipe2(started, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("10"), nullptr};
        ::execv(program.c_str(), argv);
        _exit(127);
    }
    ::close(started[1]);
    char none = 0;
    ASSERT_EQ(::read(started[0], &none, 1), 0);
    ::close(started[0]);
    EXPECT_EQ(error_number_of([&] { on.service.open_file("X.CAR", 1); }), 70);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(size_on_disk(program), size);
}

TEST(FileFaults, TooManyOpenFiles) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' own checks need a free descriptor at every virtual call; with none left
    // they report a fault of theirs, not of the program.
    GTEST_SKIP() << "needs free descriptors that the sanitizers take";
#endif
    FileServiceOnTree on;
    write_file(on.tree.cartes / "OLD.CAR", "x");
    const int next_free = ::dup(0);
    ASSERT_GE(next_free, 0);
    ::close(next_free);
    rlimit previous{};
    ::getrlimit(RLIMIT_NOFILE, &previous);
    rlimit limit = previous;
    limit.rlim_cur = static_cast<rlim_t>(next_free);
    ::setrlimit(RLIMIT_NOFILE, &limit);
    const int existing = error_number_of([&] { on.service.open_file("OLD.CAR", 1); });
    const int created = error_number_of([&] { on.service.open_file("NEW.CAR", 1); });
    ::setrlimit(RLIMIT_NOFILE, &previous);
    EXPECT_EQ(existing, 67);
    EXPECT_EQ(created, 67);
}

// Rights are checked by the host only for an ordinary user, so the attempt runs in a child that
// has become one; its exit status is the error it met.
TEST(FileFaults, NoRightToWrite) {
    FileServiceOnTree on;
    std::filesystem::permissions(on.tree.root, std::filesystem::perms(0755));
    std::filesystem::permissions(on.tree.cartes, std::filesystem::perms(0777));
    std::filesystem::create_directory(on.tree.cartes / "RO");
    std::filesystem::permissions(on.tree.cartes / "RO", std::filesystem::perms(0555));
    write_file(on.tree.cartes / "RO.CAR", "old");
    std::filesystem::permissions(on.tree.cartes / "RO.CAR", std::filesystem::perms(0444));
    for (const char* name : {"RO\\X.CAR", "RO.CAR"}) {
        SCOPED_TRACE(name);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(200);
            _exit(error_number_of([&] { on.service.open_file(name, 1); }));
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 75);
    }
    EXPECT_FALSE(std::filesystem::exists(on.tree.cartes / "RO" / "X.CAR"));
    EXPECT_EQ(read_file(on.tree.cartes / "RO.CAR"), "old");
}

// A umask that takes the owner's right to write: the new file stays on disk, empty, and the
// open that follows its create refuses it, as for any file its user may not write.
TEST(FileFaults, NewFileThatItsOwnerMayNotWrite) {
    FileServiceOnTree on;
    std::filesystem::permissions(on.tree.root, std::filesystem::perms(0755));
    std::filesystem::permissions(on.tree.cartes, std::filesystem::perms(0777));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(200);
        ::umask(0222);
        _exit(error_number_of([&] { on.service.open_file("X.CAR", 1); }));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 75);
    EXPECT_TRUE(std::filesystem::exists(on.tree.cartes / "X.CAR"));
    EXPECT_EQ(size_on_disk(on.tree.cartes / "X.CAR"), 0u);
}

}  // namespace
}  // namespace torvelin
