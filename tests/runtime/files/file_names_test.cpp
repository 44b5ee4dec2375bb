#include "runtime/files/file_names.hpp"

#include <gtest/gtest.h>

#include <set>

#include "tests/support/file_fixture.hpp"

namespace torvelin {
namespace {

using testing_support::error_number_of;
using testing_support::FileServiceOnTree;
using testing_support::FileTree;

std::set<std::filesystem::path> files_below(const std::filesystem::path& root) {
    std::set<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        found.insert(std::filesystem::relative(entry.path(), root));
    return found;
}

// The names the dialogue hands over (typed text and ".CAR") with what each becomes on this host:
// the file made, relative to drive C's root, or the error, with nothing made at all.
TEST(FileNameTable, TypedNamesGiveTheirFileOrTheirError) {
    struct Case {
        std::string name;
        std::string host_file;  // empty when an error is expected
        int error;
    };
    const std::vector<Case> cases = {
        {"CARTE.CAR", "CARTES/CARTE.CAR", 0},
        {"carte.CAR", "CARTES/CARTE.CAR", 0},
        {"ABCDEFGH.CAR", "CARTES/ABCDEFGH.CAR", 0},
        {"ABCDEFGHI.CAR", "", 64},
        {"A.TXT.CAR", "", 64},
        {"MA CARTE.CAR", "CARTES/MA CARTE.CAR", 0},
        {"C:\\DATA\\X.CAR", "DATA/X.CAR", 0},
        {"DATA/X.CAR", "CARTES/DATA/X.CAR", 0},
        {"..\\X.CAR", "X.CAR", 0},
        {"A:X.CAR", "A/X.CAR", 0},
        {"Q:X.CAR", "", 68},
        {"C:.CAR", "", 64},
        {"DATA\\.CAR", "", 64},
        {"X*.CAR", "", 64},
        {"X?.CAR", "", 64},
        {"A+B.CAR", "", 64},
        {"A;B.CAR", "", 64},
        {"A[1].CAR", "", 64},
        {"A,B.CAR", "", 64},
        {"A=B.CAR", "", 64},
        {"C:\\..\\X.CAR", "", 64},
        {"LPT1.CAR", "CARTES/LPT1.CAR", 0},
        {"KYBD:.CAR", "", 54},
        {"LPT1:.CAR", "", 64},
        {"COM1:.CAR", "", 64},
        {"PIPE:.CAR", "", 68},
        {"ABCD:.CAR", "", 64},
        {"NODIR\\X.CAR", "", 76},
        {"DATA\\\\X.CAR", "CARTES/DATA/X.CAR", 0},
        // Drive letters in either case; a name from the root of a drive that stands for nothing
        // asks for no directory and meets the open's invalid drive instead.
        {"c:x.CAR", "CARTES/X.CAR", 0},
        {"a:\\X.CAR", "A/X.CAR", 0},
        {"D:X.CAR", "", 68},
        {"Q:\\X.CAR", "", 67},
        {"q:/X.CAR", "", 67},
        // Device words count only with their colon, in any letter case.
        {"SCRN.CAR", "CARTES/SCRN.CAR", 0},
        {"CON.CAR", "CARTES/CON.CAR", 0},
        {"NUL.CAR", "CARTES/NUL.CAR", 0},
        {"scrn:.CAR", "", 0},
        {"Cons:.CAR", "", 0},
        {"lpt3:.CAR", "", 64},
        {"pipe:.CAR", "", 68},
        {"kybd:.CAR", "", 54},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileServiceOnTree on;
        std::filesystem::create_directories(on.tree.root / "DATA");
        std::filesystem::create_directories(on.tree.cartes / "DATA");
        const auto before = files_below(on.tree.root);
        EXPECT_EQ(error_number_of([&] {
                      on.service.open_file(c.name, 1);
                      on.service.close_files({});
                  }),
                  c.error);
        auto made = before;
        if (!c.host_file.empty()) {
            made.insert(c.host_file);
            EXPECT_EQ(testing_support::size_on_disk(on.tree.root / c.host_file), 0u);
        }
        EXPECT_EQ(files_below(on.tree.root), made);
    }
}

// A drive whose host directory has gone is a drive that does not exist, from its root as well.
TEST(FileNameTable, ADriveWhoseDirectoryIsGoneStandsForNothing) {
    FileServiceOnTree on;
    std::filesystem::remove(on.tree.root / "A");
    EXPECT_EQ(error_number_of([&] { on.service.open_file("A:X.CAR", 1); }), 68);
    EXPECT_EQ(error_number_of([&] { on.service.open_file("A:\\X.CAR", 1); }), 67);
    EXPECT_FALSE(std::filesystem::exists(on.tree.root / "A"));
}

// How the normalisation treats what the table above leaves out.
TEST(ClassifyName, NormalisesOrRefuses) {
    struct Case {
        std::string name;
        std::string normalised;  // empty when an error is expected
        int error;
    };
    const std::vector<Case> cases = {
        // The 8.3 rule: a dot goes before a ninth character, an extension keeps three.
        {"ABCDEFGHIJKLM", "C:\\CARTES\\ABCDEFGH.IJK", 0},
        {"ABCDEFGH.CARTE", "C:\\CARTES\\ABCDEFGH.CAR", 0},
        {"ABCDEFGHI.X", "", 64},
        {"X.", "C:\\CARTES\\X.", 0},
        // Separators stay as typed; "." and ".." go with their separator.
        {"c:/data\\x.car", "C:/DATA\\X.CAR", 0},
        {"DATA/./X", "C:\\CARTES\\DATA/X", 0},
        {"DATA\\..\\X", "C:\\CARTES\\X", 0},
        {"../X", "C:\\X", 0},
        {"..\\..\\X", "", 64},
        {"DATA\\X\\.", "C:\\CARTES\\DATA\\X", 0},
        {"\\", "C:\\", 0},
        {"C:", "C:\\CARTES\\", 0},
        {"DATA\\", "C:\\CARTES\\DATA\\", 0},
        {"A:", "A:\\", 0},
        // Two separators in a row are copied as they were typed.
        {"DATA\\\\X", "C:\\CARTES\\DATA\\\\X", 0},
        {"DATA/\\X", "C:\\CARTES\\DATA/\\X", 0},
        {"\\\\X", "C:\\\\X", 0},
        {"...\\X", "", 64},
        {"..X", "", 64},
        {".X", "", 64},
        // Only a to z change case; every other byte is passed on.
        {"\x82t\x82", "C:\\CARTES\\\x82T\x82", 0},
        {"A\x01"
         "B",
         "", 64},
        {std::string("A\0B", 3), "", 64},
        {"A\"B", "", 64},
        {"A<B", "", 64},
        {"A>B", "", 64},
        {"A]B", "", 64},
        {"A|B", "", 64},
        {"AB:C", "", 64},
        {"q:X", "", 68},
        // From the root no directory is asked for, so a drive that stands for nothing passes.
        {"q:\\X", "Q:\\X", 0},
        {"q:\\A+B", "", 64},
        {"q:\\..\\X", "", 64},
        {"1:X", "", 68},
        // A wildcard is refused even where the extension would drop it.
        {"ABCDEFGH.X?", "", 64},
    };
    FileTree tree;
    platform::HostFiles files{tree.settings()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runtime::ClassifiedName classified;
        EXPECT_EQ(error_number_of([&] { classified = runtime::classify_name(c.name, files); }),
                  c.error);
        if (c.error == 0) {
            EXPECT_FALSE(classified.device);
            EXPECT_EQ(classified.name, c.normalised);
        }
    }
}

TEST(ClassifyName, DeviceNamesAreKeptAsGivenInAnyLetterCase) {
    FileTree tree;
    platform::HostFiles files{tree.settings()};
    const struct {
        std::string name;
        runtime::DeviceWord word;
    } cases[] = {
        {"SCRN:.CAR", runtime::DeviceWord::scrn}, {"scrn:", runtime::DeviceWord::scrn},
        {"Cons:x", runtime::DeviceWord::cons},    {"kybd:", runtime::DeviceWord::kybd},
        {"com2:9600", runtime::DeviceWord::com2}, {"Lpt3:BIN", runtime::DeviceWord::lpt3},
        {"PIPE:", runtime::DeviceWord::pipe},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto classified = runtime::classify_name(c.name, files);
        ASSERT_TRUE(classified.device);
        EXPECT_EQ(*classified.device, c.word);
        EXPECT_EQ(classified.name, c.name);
    }
    // Not device names: the colon is not fifth, or the word is not one of the nine.
    EXPECT_EQ(error_number_of([&] { runtime::classify_name("SCRN", files); }), 0);
    EXPECT_EQ(error_number_of([&] { runtime::classify_name("SCRNX:", files); }), 64);
    EXPECT_EQ(error_number_of([&] { runtime::classify_name("LPT4:", files); }), 64);
}

// 129 characters fit the name buffer, 130 do not: for a normalised name and for a device name.
TEST(ClassifyName, NameBufferHolds129Characters) {
    FileTree tree;
    platform::HostFiles files{tree.settings()};
    std::string directories = "C:";
    for (int i = 0; i < 13; ++i) directories += "\\ABCDEFGH";  // 2 + 13 * 9 = 119
    const std::string fits = directories + "\\ABCDEF.GH";      // 129
    const std::string too_long = directories + "\\ABCDEFG.HI";
    ASSERT_EQ(fits.size(), 129u);
    EXPECT_EQ(runtime::classify_name(fits, files).name, fits);
    EXPECT_EQ(error_number_of([&] { runtime::classify_name(too_long, files); }), 64);
    // The dot that a ninth character brings counts as well.
    EXPECT_EQ(error_number_of([&] { runtime::classify_name(directories + "\\ABCDEFGHI", files); }),
              64);

    // A name without its own directory counts drive C's current directory, "C:\\CARTES\\".
    std::string below_current = "";
    for (int i = 0; i < 13; ++i) below_current += "ABCDEFGH\\";  // 10 + 13 * 9 = 127
    EXPECT_EQ(runtime::classify_name(below_current + "AB", files).name.size(), 129u);
    EXPECT_EQ(error_number_of([&] { runtime::classify_name(below_current + "ABC", files); }), 64);

    const std::string device = "SCRN:" + std::string(124, 'X');
    EXPECT_EQ(runtime::classify_name(device, files).name, device);
    EXPECT_EQ(error_number_of([&] { runtime::classify_name(device + "X", files); }), 64);
}

}  // namespace
}  // namespace torvelin
