/*
 * Tests the port layer from the simulated card connector up to the choice of a backend from
 * environment variables. The simulator is checked register by register and then serves as the
 * device under the card link, the logging and pacing decorators and make_ports. The parallel
 * backends are checked without real hardware, on recording ports, temporary directories and a
 * plain file in which the offset is the port number. In these tests a port's data register is at
 * its base, status at base+1 and control at base+2. Most tests write the data register first,
 * because that write selects or powers what the later reads see.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "card/card_link.hpp"
#include "card_image/card_image.hpp"
#include "platform/ports/choice/port_backend.hpp"
#include "platform/ports/logged_ports.hpp"
#include "platform/ports/paced_ports.hpp"
#include "platform/ports/parallel/devport_ports.hpp"
#include "platform/ports/parallel/parallel_bases.hpp"
#include "platform/ports/parallel/parport_auto.hpp"
#include "platform/ports/parallel/parport_device.hpp"
#include "platform/ports/parallel/ppdev_ports.hpp"
#include "platform/ports/parallel/printer_port.hpp"
#include "platform/ports/port_failure.hpp"
#include "platform/ports/sim/sim_connector.hpp"
#include "platform/setup_error.hpp"
#include "tests/support/card_images.hpp"
#include "tests/support/file_fixture.hpp"
#include "tests/support/program_runs.hpp"

namespace torvelin::platform {
namespace {

using testing_support::read_file;
using testing_support::read_order;
using testing_support::sample_card;
using testing_support::TemporaryDirectory;

// Turns text in read order into card bits: '1' sets a bit and any other character clears it. The
// callers pass 256 characters, one for each bit of the card.
card_image::CardBits bits_from(const std::string& read_order) {
    card_image::CardBits bits;
    for (std::size_t i = 0; i < read_order.size(); ++i) bits[i] = read_order[i] == '1';
    return bits;
}

// Gives the text of what `action` throws, or "(no error)" when it returns, so that success and
// failure can stand in one table of expected strings.
std::string message_of(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(no error)";
}

// --- The simulated connector ---------------------------------------------------------------

// A step writes the data register of the connector at 888, or reads its status and expects.
struct PortAccess {
    // 'W' writes `value` to the data register; 'R' reads the status register and takes `value` as
    // the expected answer.
    char kind;  // 'W' or 'R'
    std::uint8_t value;
};

// Status bit 7 says that a card is in and bit 6 carries its current bit; the six lower ones read
// as 1. Hence 3Fh is no card, BFh a card showing 0 or no power, and FFh a card showing 1.
TEST(SimConnectorTest, AnswersAsTheReaderIsWired) {
    // Bits in read order: 1 0 1 1, then 0 up to the last one, which is 1.
    const card_image::CardBits card = bits_from("1011" + std::string(251, '0') + "1");
    struct Case {
        const char* name;
        bool inserted;
        std::vector<PortAccess> steps;
    };
    // In the bytes written, bit 0 is reset, bit 1 the clock, bit 2 the programming voltage and
    // bits 3 to 7 the supply. FAh raises the clock with reset low and selects bit 0; F9h then FBh
    // raise it with reset high and step on. In the third case the reads thus give bits 0 to 3: 1,
    // 0, 1, 1. In the supply case 7Bh would step to bit 1, a 0, if its edge counted, so the final
    // FFh proves it was lost.
    const Case cases[] = {
        {"no card: only the unused bits, powered or not",
         false,
         {{'R', 0x3F}, {'W', 0xFA}, {'W', 0xF9}, {'R', 0x3F}}},
        {"a card, unpowered: inserted, no data", true, {{'R', 0xBF}, {'W', 0x00}, {'R', 0xBF}}},
        {"reset then clocking gives the bits in order",
         true,
         {{'W', 0x00},
          {'W', 0xFA},
          {'W', 0xF8},
          {'W', 0xF9},
          {'R', 0xFF},
          {'W', 0xFB},
          {'W', 0xF9},
          {'R', 0xBF},
          {'W', 0xFB},
          {'W', 0xF9},
          {'R', 0xFF},
          {'W', 0xFB},
          {'R', 0xFF}}},
        {"a falling clock changes nothing; the bit is there while the clock is high too",
         true,
         {{'W', 0xFA}, {'R', 0xFF}, {'W', 0xF8}, {'R', 0xFF}, {'W', 0xF9}, {'R', 0xFF}}},
        {"a rising clock with reset low goes back to the first bit",
         true,
         {{'W', 0xF9}, {'W', 0xFB}, {'R', 0xBF}, {'W', 0xF8}, {'W', 0xFA}, {'R', 0xFF}}},
        {"one supply bit low: unpowered, and its clock edges are lost",
         true,
         {{'W', 0xFA}, {'W', 0x79}, {'R', 0xBF}, {'W', 0x7B}, {'W', 0xF9}, {'R', 0xFF}}},
        {"the programming voltage changes nothing",
         true,
         {{'W', 0xFE}, {'W', 0xFD}, {'R', 0xFF}, {'W', 0xFF}, {'R', 0xBF}}},
        {"losing power keeps the address but hides the bit",
         true,
         {{'W', 0xFA},
          {'W', 0xF9},
          {'W', 0xFB},
          {'W', 0x03},
          {'R', 0xBF},
          {'W', 0xF9},
          {'R', 0xBF},
          {'W', 0xFB},
          {'W', 0xF9},
          {'R', 0xFF}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh connector, so no address or power state carries over from the
        // case before.
        SimConnector sim(c.inserted ? std::optional(card) : std::nullopt);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const PortAccess& step = c.steps[i];
            if (step.kind == 'W') {
                sim.write(888, step.value);
            } else {
                // Converted to int so that a failure prints numbers; a std::uint8_t would be
                // printed as a character.
                EXPECT_EQ(int{sim.read(889)}, int{step.value}) << "step " << i;
            }
        }
    }
}

// 258 readings go two past the end of the card: after bit 255, a 1, come bit 0 again, a 1, and bit
// 1, a 0.
TEST(SimConnectorTest, TheAddressWrapsAfterTheLastBit) {
    SimConnector sim(bits_from("1" + std::string(254, '0') + "1"));
    sim.write(888, 0xFA);
    std::string seen;
    for (int k = 0; k < 258; ++k) {
        // With F9h the clock is low and the current bit can be read; FBh then raises it and moves
        // on to the next one.
        sim.write(888, 0xF9);
        seen += (sim.read(889) & 0x40) ? '1' : '0';
        sim.write(888, 0xFB);
    }
    EXPECT_EQ(seen, "1" + std::string(254, '0') + "11" + "0");
}

TEST(SimConnectorTest, EachBaseAddressHasItsOwnRegisters) {
    SimConnector sim(bits_from(std::string(256, '1')));
    // Powers the card at base 956 alone. The same card read through 889 still looks unpowered.
    sim.write(956, 0xFA);
    EXPECT_EQ(int{sim.read(957)}, 0xFF);
    EXPECT_EQ(int{sim.read(889)}, 0xBF);  // nothing written at 888: unpowered
    EXPECT_EQ(int{sim.read(958)}, 0xBF);  // 957 has no data written either
    // F8h supplies power without a clock edge, and the card already shows its first bit.
    sim.write(65535, 0xF8);
    EXPECT_EQ(int{sim.read(0)}, 0xFF);  // base+1 wraps like a 16-bit address
}

// --- The card link on the simulated connector ------------------------------------------------

// One reading as the card link makes it; `sample_after_clock` reads each bit after the rising
// clock instead of before it, and `reset` may be left out.
std::string read_card(card::CardLink& link, bool reset = true, bool sample_after_clock = false) {
    // The card is looked for before anything else is sent, so an empty connector ends the reading
    // here.
    link.write_data(888, card::detection_write);
    if (link.read_status(889, card::card_present_mask) == 0) return "no card";
    if (reset) {
        // The two writes together return the card to its first bit. Without them the reading
        // starts at whatever bit the card had reached.
        link.write_data(888, card::reset_first_write);
        link.write_data(888, card::reset_second_write);
    }
    std::string bits;
    for (int k = 0; k < 256; ++k) {
        // The first write of the pair leaves the current bit readable and the second steps to the
        // next. Reading after the second therefore gives every bit one place too early.
        link.write_data(888, card::bit_read_first_write);
        if (sample_after_clock) link.write_data(888, card::bit_read_second_write);
        // The mask leaves bit 6 alone, so a set bit reads as 64 and not as 1.
        bits += link.read_status(889, card::card_bit_mask) == 64 ? '1' : '0';
        if (!sample_after_clock) link.write_data(888, card::bit_read_second_write);
    }
    return bits;
}

TEST(SimConnectorTest, TheCardLinkReadsTheSampleCardAsItsImage) {
    const card_image::CardBits card = card_image::read_card_image(sample_card());
    SimConnector sim(card);
    card::CardLink link(sim);
    EXPECT_EQ(read_card(link), read_order(card));
    // Read again on the same connector, the card must begin at its first bit once more.
    EXPECT_EQ(read_card(link), read_order(card)) << "a second card read";

    SimConnector empty(std::nullopt);
    card::CardLink empty_link(empty);
    EXPECT_EQ(read_card(empty_link), "no card");
}

// Shows that the simulator notices a wrong sequence. If it gave the right bits whatever was
// written, the test above would prove nothing about the card link.
TEST(SimConnectorTest, AWrongWriteOrderGivesWrongBits) {
    const std::string card = read_order(card_image::read_card_image(sample_card()));
    {
        SimConnector sim(card_image::read_card_image(sample_card()));
        card::CardLink link(sim);
        // Each sample comes one clock late, so the string starts with bit 1 and ends with bit 0,
        // to which the address has wrapped.
        EXPECT_EQ(read_card(link, true, true), card.substr(1) + card[0]);
    }
    {
        // After a partial read, a reading without its reset goes on where the last one stopped.
        SimConnector sim(card_image::read_card_image(sample_card()));
        card::CardLink link(sim);
        link.write_data(888, card::reset_first_write);
        // Ten clocks leave the card at bit 10. The next reading gives bits 10 to 255 and then 0 to
        // 9, so the detection write at its start does not move the address.
        for (int k = 0; k < 10; ++k) {
            link.write_data(888, card::bit_read_first_write);
            link.write_data(888, card::bit_read_second_write);
        }
        EXPECT_EQ(read_card(link, false), card.substr(10) + card.substr(0, 10));
    }
}

// --- Decorators -----------------------------------------------------------------------------

TEST(LoggedPortsTest, AppendsOneLinePerAccessAtOnce) {
    TemporaryDirectory dir;
    const auto log = dir.path() / "ports.log";
    std::ofstream(log) << "W 0378 00\n";  // an earlier run's line stays
    // The decorator takes ownership of the connector and opens the log for appending, which keeps
    // the line already there.
    LoggedPorts ports(std::make_unique<SimConnector>(bits_from(std::string(256, '1'))),
                      log.string());
    // A line holds the direction, the port in four hexadecimal digits and the value in two, both
    // in upper case.
    ports.write(0x378, 0xFA);
    EXPECT_EQ(read_file(log), "W 0378 00\nW 0378 FA\n") << "written before the log is closed";
    EXPECT_EQ(int{ports.read(0x379)}, 0xFF);
    // 0Ah leaves supply bits low, so the card at this base stays unpowered and port 0, its status
    // after the 16-bit wrap, reads BFh.
    ports.write(0xFFFF, 0x0A);
    EXPECT_EQ(int{ports.read(0x0000)}, 0xBF);
    EXPECT_EQ(read_file(log), "W 0378 00\nW 0378 FA\nR 0379 FF\nW FFFF 0A\nR 0000 BF\n");
}

// The device /dev/full can be opened but refuses every write for lack of space. The constructor
// therefore succeeds and the failure appears at the first access.
TEST(LoggedPortsTest, ALogThatCannotBeWrittenFailsTheAccess) {
    LoggedPorts ports(std::make_unique<SimConnector>(std::nullopt), "/dev/full");
    const std::string message = message_of([&] { ports.write(0x378, 0); });
    EXPECT_EQ(message, "TORVELIN_PORT_LOG: /dev/full: No space left on device");
    // A read fails as well, although the connector could answer it: no access passes without its
    // log line.
    EXPECT_THROW(ports.read(0x379), PortFailure);
}

TEST(LoggedPortsTest, ALogThatFillsMidLineNamesTheCause) {
    TemporaryDirectory dir;
    const auto log = dir.path() / "ports.log";
    LoggedPorts ports(std::make_unique<SimConnector>(std::nullopt), log.string());
    const testing_support::FileSizeLimit limit(15);  // the first line and half of the second
    ports.write(0x378, 0);
    const std::string message = message_of([&] { ports.read(0x379); });
    EXPECT_EQ(message, "TORVELIN_PORT_LOG: " + log.string() + ": File too large");
    EXPECT_EQ(read_file(log), "W 0378 00\nR 037");
}

// Six accesses have five gaps between them, so at least 15 ms must pass. There is no upper bound,
// because a busy machine may take longer.
TEST(PacedPortsTest, AccessesAreAtLeastThePaceApart) {
    constexpr auto pace = std::chrono::milliseconds(3);
    PacedPorts ports(std::make_unique<SimConnector>(std::nullopt), pace);
    const auto start = std::chrono::steady_clock::now();
    ports.write(888, 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(int{ports.read(889)}, 0x3F);
    ports.write(888, 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 5 * pace);
}

// The screen's refresh falls due while an access waits for its turn: it is made then, once, and
// one not yet due stays for later. On a bus slower than the pace, where nothing waits, the next
// access makes a refresh that is due.
TEST(PacedPortsTest, KeepsTheRefreshDeadline) {
    using Clock = RefreshDeadline::Clock;
    // Declared before the paced ports, which are given its address.
    RefreshDeadline refresh;
    int refreshes = 0;
    // Counts the refreshes instead of drawing anything.
    refresh.shown_by([&] { ++refreshes; });
    PacedPorts slow(std::make_unique<SimConnector>(std::nullopt), std::chrono::milliseconds(40),
                    &refresh);
    slow.write(888, 0);
    // The read that follows must wait until 40 ms after the write, and the deadline of 5 ms falls
    // within that wait.
    refresh.set(Clock::now() + std::chrono::milliseconds(5));
    slow.read(889);
    EXPECT_EQ(refreshes, 1);
    // due() tells whether a deadline is still set, not whether its time has come: it is false once
    // the refresh is made, and true below for one an hour away.
    EXPECT_FALSE(refresh.due());
    refresh.set(Clock::now() + std::chrono::hours(1));
    slow.read(889);
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(refresh.due());

    // Drops the deadline an hour away, so that the second half starts with none set.
    refresh.clear();
    PacedPorts fast(std::make_unique<SimConnector>(std::nullopt), std::chrono::microseconds(1),
                    &refresh);
    fast.write(888, 0);
    // The deadline has passed by the time of the next access, and with a pace of one microsecond
    // there may be no wait in which to notice it. The access must make the refresh all the same.
    refresh.set(Clock::now());
    fast.write(888, 0);
    EXPECT_EQ(refreshes, 2);
}

// --- Parallel ports through the driver -------------------------------------------------------

// A parallel port that records which register each access reached.
class RecordingParallelPort : public ParallelPort {
public:
    // Keeps a reference to the caller's list. Several ports can share one list, which then shows
    // the order of accesses across them; the list must outlive the ports.
    explicit RecordingParallelPort(std::vector<std::string>& accesses, std::string name)
        : accesses_(accesses), name_(std::move(name)) {}
    // An entry reads like "lp W data 250": port name, direction, register and the value in
    // decimal.
    void write_register(ParallelRegister which, std::uint8_t value) override {
        accesses_.push_back(name_ + " W " + label(which) + " " + std::to_string(value));
    }
    // Status answers 87h and the other registers 11h, both different from the 00h of an address
    // where nothing answers. The value alone shows whether a port was reached.
    std::uint8_t read_register(ParallelRegister which) override {
        accesses_.push_back(name_ + " R " + label(which));
        return which == ParallelRegister::status ? 0x87 : 0x11;
    }

private:
    static const char* label(ParallelRegister which) {
        switch (which) {
            case ParallelRegister::data:
                return "data";
            case ParallelRegister::status:
                return "status";
            case ParallelRegister::control:
                return "control";
        }
        // Reached only by a value outside the three named registers; it gives the function a
        // result on every path.
        return "?";
    }
    std::vector<std::string>& accesses_;
    std::string name_;
};

// A single port has no address of its own here, so it takes the one the program writes data to.
// After the write to 956 its registers are 956 to 958, and 958 is its control register, not a new
// base.
TEST(PpdevPortsTest, TheNamedPortStandsAtTheBaseOfTheDataWrites) {
    std::vector<std::string> accesses;
    PpdevPorts ports(std::make_unique<RecordingParallelPort>(accesses, "lp"));
    // Nothing has been written, so the read gives 00h and does not reach the port; the list below
    // starts with the write.
    EXPECT_EQ(int{ports.read(889)}, 0x00) << "no base before the first data write";
    ports.write(956, 0xFA);
    EXPECT_EQ(int{ports.read(957)}, 0x87);
    EXPECT_EQ(int{ports.read(958)}, 0x11);
    ports.write(958, 0x04);
    // 959 is base+3, past the control register, and is not passed on.
    EXPECT_EQ(int{ports.read(959)}, 0x00);
    // A data write at another base moves the port there: 889 becomes its status, and 957, which
    // answered before, reads 00h.
    ports.write(888, 0x00);
    EXPECT_EQ(int{ports.read(889)}, 0x87);
    EXPECT_EQ(int{ports.read(957)}, 0x00);
    EXPECT_EQ(accesses, (std::vector<std::string>{"lp W data 250", "lp R status", "lp R control",
                                                  "lp W control 4", "lp W data 0", "lp R status"}));
}

// A usable entry of the list: the recording port is there and the text that would give the cause
// of a failure is empty.
ListedPort recording(std::vector<std::string>& accesses, const char* name, std::uint16_t base) {
    return {name, base, std::make_unique<RecordingParallelPort>(accesses, name), {}};
}

// Here the ports have known bases, so both can be used in turn without either moving. 27Ah is
// 278h+2, the control register of lp1, while 379h is the status of lp0.
TEST(ParportAutoTest, EachPortAnswersAtItsOwnBaseAndNothingElseDoes) {
    std::vector<std::string> accesses;
    std::vector<ListedPort> listed;
    listed.push_back(recording(accesses, "lp0", 0x378));
    listed.push_back(recording(accesses, "lp1", 0x278));
    ParportAuto ports(std::move(listed));
    ports.write(0x378, 0xF9);
    EXPECT_EQ(int{ports.read(0x379)}, 0x87);
    ports.write(0x27A, 0x0C);
    EXPECT_EQ(int{ports.read(0x278)}, 0x11);
    ports.write(0x379, 0xFF);  // reaches the port, whose status register takes no write
    EXPECT_EQ(ports.findings(), "");
    // No port has this base. The write is dropped, and its status, like 37Bh just past lp0's
    // control register, reads 00h.
    ports.write(0x3BC, 0xFA);
    EXPECT_EQ(int{ports.read(0x3BD)}, 0x00);
    EXPECT_EQ(int{ports.read(0x37B)}, 0x00);
    EXPECT_EQ(accesses,
              (std::vector<std::string>{"lp0 W data 249", "lp0 R status", "lp1 W control 12",
                                        "lp1 R data", "lp0 W status 255"}));
    // The address written is named in the findings. The ports 3BDh and 37Bh, which were only read,
    // are not.
    EXPECT_EQ(ports.findings(),
              "no parallel port at 956 (3BCh); this machine has lp0 at 888 (378h), lp1 at 632 "
              "(278h)");
}

// A port that cannot be used stops the program only where the operator uses it; it is named
// with the others when the typed address matches none.
TEST(ParportAutoTest, AnUnusablePortFailsOnlyAtItsOwnAddress) {
    std::vector<std::string> accesses;
    std::vector<ListedPort> listed;
    listed.push_back(recording(accesses, "parport0", 888));
    // An unusable port has no device but carries the cause, which is thrown when its address is
    // used.
    listed.push_back({"parport1", 632, nullptr, "/dev/parport1: Permission denied"});
    // Without a base no address can match this port, so it shows up in the findings alone.
    listed.push_back({"parport2", std::nullopt, nullptr, "base-addr: no base address in it"});
    ParportAuto ports(std::move(listed));
    // The base of a usable port passes silently, even with two unusable ones in the list.
    ports.expect_base(888);
    ports.write(888, 0x00);
    EXPECT_EQ(int{ports.read(889)}, 0x87);
    // The stored cause is thrown as soon as the base is announced, before any access. The next
    // line shows that a read of its status register, 632+1, throws it too.
    EXPECT_EQ(message_of([&] { ports.expect_base(632); }), "/dev/parport1: Permission denied");
    EXPECT_EQ(message_of([&] { ports.read(633); }), "/dev/parport1: Permission denied");
    ports.expect_base(889);  // the status register of a port is no base
    EXPECT_EQ(ports.findings(),
              "no parallel port at 889 (379h); this machine has parport0 at 888 (378h), "
              "parport1 at 632 (278h, unusable: /dev/parport1: Permission denied), parport2 "
              "(unusable: base-addr: no base address in it)");

    // With an empty list the message gives advice instead of port names. The addresses come in
    // ascending order, 100 before 888, although 888 was announced first.
    ParportAuto none({});
    none.expect_base(888);
    none.write(100, 0x00);
    EXPECT_EQ(none.findings(),
              "no parallel port at 100 (64h) or 888 (378h); this machine has no parallel port "
              "that the kernel knows of (sudo modprobe parport_pc ppdev loads its drivers)");
}

TEST(ParportAutoTest, FindsThePortsTheDriverLists) {
    TemporaryDirectory dir;
    const auto driver = dir.path() / "parport";
    const auto devices = dir.path() / "dev";
    // A directory beside the ports that is not a port itself; it must not appear among the
    // findings.
    std::filesystem::create_directories(driver / "default");
    std::filesystem::create_directories(devices);

    // No listing at all: a machine without parallel ports still runs, and nothing answers.
    auto none = find_parallel_ports(dir.path() / "absent", devices, {});
    none->write(0x378, 0xFA);
    EXPECT_EQ(int{none->read(0x379)}, 0x00);

    // Created out of order on purpose. The findings must list 0, 2, 10 by number, where an order
    // by text would put parport10 before parport2.
    for (const char* name : {"parport10", "parport2", "parport0"}) {
        std::filesystem::create_directories(driver / name);
        // name[7] is the first digit after "parport", so parport0 alone gets a valid file. Its
        // first number, 888, is the base; the second is not taken for one.
        std::ofstream(driver / name / "base-addr") << (name[7] == '0' ? "888\t1912\n" : "x\n");
    }
    // This entry has both a device that is no parallel port and an unreadable base. The findings
    // give the base as the cause.
    std::ofstream(devices / "parport10") << "a plain file";
    auto listed = find_parallel_ports(driver, devices, {});
    // No port stands at 1, so the findings list the whole machine. Finding the ports has thrown
    // nothing, although none of the three can be used.
    listed->expect_base(1);
    EXPECT_EQ(listed->findings(),
              "no parallel port at 1 (1h); this machine has parport0 at 888 (378h, unusable: " +
                  (devices / "parport0").string() +
                  ": No such file or directory), parport2 (unusable: " +
                  (driver / "parport2" / "base-addr").string() +
                  ": no base address in it), parport10 (unusable: " +
                  (driver / "parport10" / "base-addr").string() + ": no base address in it)");
    // With a valid base the port can be matched by address, and the cause is now its device: a
    // plain file opens but does not know the driver's requests.
    std::ofstream(driver / "parport10" / "base-addr", std::ios::trunc) << "632\n";
    EXPECT_EQ(message_of([&] { find_parallel_ports(driver, devices, {})->read(633); }),
              (devices / "parport10").string() +
                  ": no parallel-port device (Inappropriate ioctl for device)");
}

TEST(DevportPortsTest, APortOfAParallelBaseIsTheByteAtItsOffset) {
    TemporaryDirectory dir;
    const auto file = dir.path() / "port";
    // A plain file stands in for the port device, with one byte for each port from 0 to 3FFh.
    std::ofstream(file, std::ios::binary) << std::string(0x400, '\0');
    // FFFDh is the highest base whose three registers fit in 16 bits; it is accepted here as a
    // named base with no listed ranges.
    DevportPorts ports(file.string(), ParallelBases({}, {0xFFFD}));
    ports.write(0x378, 0xFA);
    EXPECT_EQ(int{ports.read(0x378)}, 0xFA);
    EXPECT_EQ(static_cast<unsigned char>(read_file(file)[0x378]), 0xFA);
    ports.expect_base(0xFFFD);
    // FFFFh is the control register of base FFFDh but lies past the end of the 400h-byte file. The
    // read moves no byte and must fail rather than return a made-up value.
    EXPECT_EQ(message_of([&] { ports.read(0xFFFF); }),
              file.string() + ": read of port FFFF: nothing moved");
    // The base was a permitted one, so the failed read leaves nothing to report about addresses.
    EXPECT_EQ(ports.findings(), "");
}

// A list as the kernel gives it to root, with a serial port, an EPP port's second range and its
// extended registers, a PCIe port, and a PCI card that no driver has taken.
constexpr const char* ioports_listing =
    "0000-0cf7 : PCI Bus 0000:00\n"
    "  0060-0060 : keyboard\n"
    "  0064-0064 : keyboard\n"
    "  02f8-02ff : serial\n"
    "  0378-037a : parport0\n"
    "  037b-037f : parport0\n"
    "  0778-077a : parport0 (ecr)\n"
    "0cf8-0cff : PCI conf1\n"
    "0d00-ffff : PCI Bus 0000:00\n"
    "  d000-dfff : PCI Bus 0000:02\n"
    "    d010-d017 : parport1\n"
    "  e800-e807 : 0000:03:00.0\n";

// A mistyped address never reaches the device that sits there, nor the registers of the base it
// falls beside: no access, 00h, and the findings name it with the bases there are.
TEST(DevportPortsTest, OnlyTheRegistersOfTheTypedBaseAreReached) {
    // The file has a byte for each of the 65536 ports, filled with 55h. A write that gets through
    // changes a byte, and a read that gets through gives 55h instead of 00h.
    TemporaryDirectory dir;
    const auto file = dir.path() / "port";
    std::ofstream(file, std::ios::binary) << std::string(0x10000, '\x55');
    const auto list = dir.path() / "ioports";
    std::ofstream(list) << ioports_listing;
    DevportPorts ports(file.string(), ParallelBases(io_ranges(list), {0xE800}));
    // None of these is a base, though most lie close to one: 889 and 890 are registers of 888,
    // 37Bh and 778h begin further ranges of parport0, and D011h is one past parport1. Reads at +1
    // and +2 must give 00h even where they fall on registers of a real base.
    for (const unsigned typed : {100, 0xCF8, 889, 890, 0x37B, 0x778, 0xD011}) {
        SCOPED_TRACE(typed);
        ports.expect_base(static_cast<std::uint16_t>(typed));
        ports.write(static_cast<std::uint16_t>(typed), 0xFA);
        EXPECT_EQ(int{ports.read(static_cast<std::uint16_t>(typed + 1))}, 0x00);
        EXPECT_EQ(int{ports.read(static_cast<std::uint16_t>(typed + 2))}, 0x00);
    }
    // The whole file is searched, since a misdirected write could have landed at any address.
    EXPECT_EQ(read_file(file).find('\xFA'), std::string::npos);
    // The bases come from three sources: 3BCh, 378h and 278h are standard, 378h and D010h are in
    // the list, and E800h was named to the constructor.
    for (const unsigned base : {0x3BC, 0x378, 0x278, 0xD010, 0xE800}) {
        SCOPED_TRACE(base);
        ports.expect_base(static_cast<std::uint16_t>(base));
        ports.write(static_cast<std::uint16_t>(base), 0xF9);
        EXPECT_EQ(int{ports.read(static_cast<std::uint16_t>(base + 2))}, 0x55);
        EXPECT_EQ(read_file(file)[base], '\xF9');
    }
    // The refused addresses are sorted by number, not in the order typed, and the five accepted
    // bases add nothing to them.
    EXPECT_EQ(ports.findings(),
              "no parallel port at 100 (64h) or 889 (379h) or 890 (37Ah) or 891 (37Bh) or 1912 "
              "(778h) or 3320 (CF8h) or 53265 (D011h); this machine has parport0 at 888 (378h), "
              "parport1 at 53264 (D010h) in /proc/ioports, besides the standard bases 956 (3BCh), "
              "888 (378h), 632 (278h) and 59392 (E800h) of TORVELIN_DEVPORT_BASES");

    // With no ranges and no named bases the message says that the list has no parallel port and
    // offers the standard bases alone.
    DevportPorts bare(file.string(), ParallelBases({}, {}));
    bare.expect_base(100);
    EXPECT_EQ(bare.findings(),
              "no parallel port at 100 (64h); /proc/ioports lists no parallel port on this "
              "machine, which leaves the standard bases 956 (3BCh), 888 (378h), 632 (278h)");
}

TEST(DevportPortsTest, TheIoPortListGivesTheBasesAndHoldsWhatANamedBaseMayNotReach) {
    TemporaryDirectory dir;
    const auto list = dir.path() / "ioports";
    std::ofstream(list) << ioports_listing;
    const auto ranges = io_ranges(list);
    // One range for each line of the list, in the same order, so index 6 is the line of 0778-077a.
    ASSERT_EQ(ranges.size(), 12u);
    EXPECT_EQ(ranges[6].name, "parport0 (ecr)");
    EXPECT_EQ(ranges[6].last, 0x77A);
    // A leaf has no range nested below it. The two PCI buses at 0 and 9 contain others, while the
    // keyboard at 1 and parport1 at 10 do not.
    EXPECT_FALSE(ranges[0].leaf);
    EXPECT_TRUE(ranges[1].leaf);
    EXPECT_FALSE(ranges[9].leaf);
    EXPECT_TRUE(ranges[10].leaf);
    // A list that is not there counts as an empty one and is no error.
    EXPECT_TRUE(io_ranges(dir.path() / "none").empty());

    const ParallelBases listed(ranges, {});
    // 3BCh and 278h are accepted without being in the list, because they are standard bases.
    for (const std::uint16_t base : std::vector<std::uint16_t>{0x378, 0xD010, 0x3BC, 0x278})
        EXPECT_TRUE(listed.is_base(base));
    // 37Bh and 778h start ranges that carry the name of parport0 and still are no bases. E800h is
    // in the list but not as a parallel port, so it must be named to count.
    for (const std::uint16_t base : std::vector<std::uint16_t>{0x379, 0x37B, 0x778, 0xD011, 0xE800})
        EXPECT_FALSE(listed.is_base(base));
    // A reader without the right to see the addresses sees zeros: no listed base.
    EXPECT_FALSE(ParallelBases({{0, 0, "parport0", true}}, {}).is_base(0));

    struct Case {
        std::uint16_t named;
        const char* refusal;
    };
    // A named base is judged by its three ports. CF6h reaches CF8h and 2F6h reaches 2F8h, the
    // first port of the serial range. 378h passes because it is the base of a listed parallel
    // port. D800h lies inside a bus range but in no leaf, E800h in a leaf that bears only a PCI
    // address and no driver's name, and 100h is the first port past the PC's own controllers.
    const Case cases[] = {
        {0x60, "96 (60h) lies among the PC's own controllers (0h-FFh), never a parallel port"},
        {0xFE, "254 (FEh) lies among the PC's own controllers (0h-FFh), never a parallel port"},
        {0xCF6,
         "3318 (CF6h) reaches the PCI configuration ports (CF8h-CFFh), never a parallel port"},
        {0x2F6, "758 (2F6h) is held by serial (02F8-02FF in /proc/ioports), never a parallel port"},
        {0x379,
         "889 (379h) is held by parport0 (0378-037A in /proc/ioports), never a parallel port"},
        {0x778,
         "1912 (778h) is held by parport0 (ecr) (0778-077A in /proc/ioports), never a parallel "
         "port"},
        {0x378, "(no error)"},
        {0xD800, "(no error)"},
        {0xE800, "(no error)"},
        {0x100, "(no error)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        // The constructor itself checks the named bases, so a refused one leaves no object behind.
        EXPECT_EQ(message_of([&] { ParallelBases(ranges, {c.named}); }), c.refusal);
    }

    EXPECT_EQ(named_bases(""), std::vector<std::uint16_t>{});
    // Decimal and hexadecimal may be mixed in one list, with the prefix in either case.
    EXPECT_EQ(named_bases("53264,0xE800,0X2f8"),
              (std::vector<std::uint16_t>{53264, 0xE800, 0x2F8}));
    // The number must fill its place exactly: no blank, no sign, no empty item after a comma, no
    // prefix without digits. 65534 is refused because its control register would be 65536, beyond
    // 16 bits.
    for (const char* bad : {"&HD010", "888,", " 888", "65534", "0x", "-1"}) {
        SCOPED_TRACE(bad);
        EXPECT_NE(message_of([&] { named_bases(bad); }).find("is no base address"),
                  std::string::npos);
    }
}

TEST(DevicesTest, ADeviceThatCannotBeOpenedIsASetupErrorNamingIt) {
    TemporaryDirectory dir;
    struct Case {
        const char* name;
        std::function<void(const std::string&)> open;
        std::string device;
        std::string cause;
    };
    // The constructor opens the device, so building a temporary object is enough to provoke the
    // failure.
    const auto parport = [](const std::string& device) { ParportDevice port(device, {}); };
    const auto devport = [](const std::string& device) {
        DevportPorts port(device, ParallelBases({}, {}));
    };
    // /dev/full exists and opens but belongs to another driver, so its case shows that opening
    // alone is not enough for a parallel port.
    const Case cases[] = {
        {"parport missing", parport, (dir.path() / "parport9").string(),
         "No such file or directory"},
        {"parport a directory", parport, dir.path().string(), "Is a directory"},
        {"parport another device", parport, "/dev/full", "no parallel-port device"},
        {"devport missing", devport, (dir.path() / "port").string(), "No such file or directory"},
        {"devport a directory", devport, dir.path().string(), "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.open(c.device);
            ADD_FAILURE() << "opened";
        } catch (const SetupError& error) {
            const std::string message = error.what();
            // The device stands at the very start of the message. The cause is looked for anywhere
            // after it, since some causes are followed by more detail.
            EXPECT_EQ(message.find(c.device + ": "), 0u) << message;
            EXPECT_NE(message.find(c.cause), std::string::npos) << message;
        }
    }
}

// The printer driver's device lp.N sits below its port on the parallel-port bus.
TEST(PrinterPortTest, APrinterPrintsOnThePortItsDeviceSitsBelow) {
    TemporaryDirectory dir;
    const auto bus = dir.path() / "bus";
    std::filesystem::create_directories(dir.path() / "devices" / "parport2" / "lp.0");
    std::filesystem::create_directories(dir.path() / "devices" / "pnp0" / "lp.1");
    std::filesystem::create_directories(bus);
    // The link is relative to the bus directory. The port is found from where it leads: the
    // directory above lp.0 is parport2, which gives 2.
    std::filesystem::create_directory_symlink("../devices/parport2/lp.0", bus / "lp.0");
    std::filesystem::create_directory_symlink("../devices/pnp0/lp.1", bus / "lp.1");
    EXPECT_EQ(parallel_port_of_printer_number(0, bus), 2);
    // The parent pnp0 is no parallel port, so there is no number; the fallback to the printer's
    // own number does not apply once the bus knows the device.
    EXPECT_EQ(parallel_port_of_printer_number(1, bus), std::nullopt);
    // lp.3 is not on the bus, so the printer's number is taken as the port's number.
    EXPECT_EQ(parallel_port_of_printer_number(3, bus), 3) << "the driver's own pairing";
    // A device that is no printer and a path that does not exist both give no port, without an
    // error.
    EXPECT_EQ(parallel_port_of_printer("/dev/null", bus), std::nullopt);
    EXPECT_EQ(parallel_port_of_printer(dir.path() / "none", bus), std::nullopt);
}

// --- The choice from the environment ---------------------------------------------------------

// Nothing ends a wait for a port held elsewhere: these ports are simulated or not there at all.
bool never_stop() {
    return false;
}

EnvironmentLookup lookup_in(const std::map<std::string, std::string>& variables) {
    // Copies the map into the lookup, because the callers pass temporaries. The returned pointers
    // lead into that copy and last as long as the lookup holding it.
    return [variables](const char* name) -> const char* {
        const auto found = variables.find(name);
        return found == variables.end() ? nullptr : found->second.c_str();
    };
}

// Checks that a bad setting is already refused by make_ports, before any port access, with a
// message that starts with the variable at fault.
TEST(MakePortsTest, BadConfigurationsNameTheVariableTheFileAndTheCause) {
    TemporaryDirectory dir;
    const std::string bad_image = (dir.path() / "bad.car").string();
    // Four digits are far too few for a card, so the file can be read but is no valid image.
    std::ofstream(bad_image) << "0 1 1 0\r\n";
    const std::string missing = (dir.path() / "missing" / "x").string();
    struct Case {
        std::map<std::string, std::string> variables;
        std::string message;
    };
    // The values are case-sensitive, so SIM: is unknown. A pace must be digits throughout, which
    // rules out a sign and a unit, and 1000001 is one above the highest value allowed.
    const Case cases[] = {
        {{{"TORVELIN_PORT", "lpt1"}},
         "TORVELIN_PORT: unknown value \"lpt1\" (auto, ppdev:DEVICE, devport, gpio:CHIP, "
         "ftdi:[DEVICE], sim:FILE "
         "or sim:)"},
        {{{"TORVELIN_PORT", "SIM:"}}, "TORVELIN_PORT: unknown value \"SIM:\""},
        {{{"TORVELIN_PORT", "ppdev:"}}, "TORVELIN_PORT: \"ppdev:\" names no device"},
        {{{"TORVELIN_PORT", "ppdev:" + missing}},
         "TORVELIN_PORT: " + missing + ": No such file or directory"},
        {{{"TORVELIN_PORT", "ppdev:/dev/null"}},
         "TORVELIN_PORT: /dev/null: no parallel-port device"},
        {{{"TORVELIN_PORT", "sim:" + missing}},
         "TORVELIN_PORT: card image " + missing + ": No such file or directory"},
        {{{"TORVELIN_PORT", "sim:" + bad_image}},
         "TORVELIN_PORT: card image " + bad_image + ": 4 binary digits;"},
        {{{"TORVELIN_PORT", "sim:"}, {"TORVELIN_PORT_PACE", "fast"}},
         "TORVELIN_PORT_PACE: \"fast\" is no whole number of microseconds from 0 to 1000000"},
        {{{"TORVELIN_PORT", "sim:"}, {"TORVELIN_PORT_PACE", "-1"}},
         "TORVELIN_PORT_PACE: \"-1\" is no whole number"},
        {{{"TORVELIN_PORT", "sim:"}, {"TORVELIN_PORT_PACE", "20us"}},
         "TORVELIN_PORT_PACE: \"20us\" is no whole number"},
        {{{"TORVELIN_PORT", "sim:"}, {"TORVELIN_PORT_PACE", "1000001"}},
         "TORVELIN_PORT_PACE: \"1000001\" is no whole number"},
        {{{"TORVELIN_PORT", "sim:"}, {"TORVELIN_PORT_LOG", missing}},
         "TORVELIN_PORT_LOG: " + missing + ": No such file or directory"},
        {{{"TORVELIN_PORT", "sim:"}, {"TORVELIN_PORT_LOG", dir.path().string()}},
         "TORVELIN_PORT_LOG: " + dir.path().string() + ": Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            make_ports(lookup_in(c.variables), never_stop);
            ADD_FAILURE() << "accepted";
        } catch (const SetupError& error) {
            const std::string message = error.what();
            // The expected text is compared as a prefix, so a case may leave out the end of a long
            // message.
            EXPECT_EQ(message.substr(0, c.message.size()), c.message);
            // The message must stay on one line, whatever text of a device or an image it
            // includes.
            EXPECT_EQ(message.find('\n'), std::string::npos);
        }
    }
}

TEST(MakePortsTest, ComposesTheChosenBackendWithItsLog) {
    TemporaryDirectory dir;
    const auto log = dir.path() / "ports.log";
    struct Case {
        std::map<std::string, std::string> variables;
        std::uint8_t status;
    };
    // With 00h written the card has no power, so the status shows just whether one is in: 3Fh for
    // "sim:" without a file, BFh with the sample card. A pace of 0 is accepted, and an empty log
    // name works like none.
    const Case cases[] = {
        {{{"TORVELIN_PORT", "sim:"}}, 0x3F},
        {{{"TORVELIN_PORT", "sim:" + sample_card().string()}}, 0xBF},
        {{{"TORVELIN_PORT", "sim:" + sample_card().string()}, {"TORVELIN_PORT_PACE", "0"}}, 0xBF},
        {{{"TORVELIN_PORT", "sim:"}, {"TORVELIN_PORT_PACE", "1"}, {"TORVELIN_PORT_LOG", ""}}, 0x3F},
    };
    for (const Case& c : cases) {
        // at() throws for a missing key, so a case added here must set TORVELIN_PORT.
        SCOPED_TRACE(c.variables.at("TORVELIN_PORT"));
        auto ports = make_ports(lookup_in(c.variables), never_stop);
        ports->write(0x378, 0x00);
        EXPECT_EQ(int{ports->read(0x379)}, int{c.status});
    }

    // The log does not exist yet and is created. It shows the same value that the simulator gives
    // without a log.
    auto logged = make_ports(lookup_in({{"TORVELIN_PORT", "sim:" + sample_card().string()},
                                        {"TORVELIN_PORT_LOG", log.string()}}),
                             never_stop);
    logged->write(0x378, 0x00);
    logged->read(0x379);
    EXPECT_EQ(read_file(log), "W 0378 00\nR 0379 BF\n");
}

TEST(MakePortsTest, WithoutParallelPortsTheDefaultStillStarts) {
    // On a machine with the driver the default would find real ports, and the write below would
    // reach whatever is attached to them.
    if (std::filesystem::exists("/proc/sys/dev/parport")) {
        GTEST_SKIP() << "this machine has a parallel-port driver; its ports are not for tests";
    }
    // The cast gives the list a single element type; a bare nullptr beside string literals would
    // not compile here.
    for (const char* value : {static_cast<const char*>(nullptr), "", "auto"}) {
        SCOPED_TRACE(value ? value : "unset");
        std::map<std::string, std::string> variables;
        // A null value leaves the variable out of the map, which tests "unset" apart from "set but
        // empty".
        if (value) variables["TORVELIN_PORT"] = value;
        auto ports = make_ports(lookup_in(variables), never_stop);
        ports->write(0x378, 0x00);
        // No port answers, so the read gives 00h; neither starting nor accessing a port throws.
        EXPECT_EQ(int{ports->read(0x379)}, 0x00);
    }
}

}  // namespace
}  // namespace torvelin::platform
