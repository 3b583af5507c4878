/*
 * Runs the port controller against a fake parallel port system, a hand-driven clock and a
 * simulated port folder in a temporary directory. Selecting an address chooses a backend and
 * publishes a status; reads and writes then go to that backend, and failures and recoveries come
 * back through callbacks which the rig collects in lists. Time stands still until a test advances
 * the clock and fires the timers, so periodic checks happen at known moments. Many tests compare
 * counters of opens, reads and writes, because a wrong extra access could leave the register
 * values unchanged.
 */
#include "support/manual_clock.h"
#include "support/manual_timer_service.h"
#include "support/fake_parport_system.h"
#include "platform/port/linux_port.h"
#include "platform/port/parallel_port.h"
#include "platform/port/simulated_port.h"

#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zendrell {
namespace {

using Backend = PortStatus::Backend;

// The order of the members matters: each is built from those above it, the timers from the clock,
// the place from the temporary folder, and the port from clock, system and place. The callbacks
// hold a pointer to the rig, so it has to stay where it was built.
struct PortRig {
    QTemporaryDir tmp;
    ManualClock clock;
    ManualTimerService timers{clock};
    FakeParportSystem system;
    SimulatedPortPlace place{tmp.path() + QStringLiteral("/zendrell"), ::geteuid()};
    LinuxPort port{clock, system, place};
    std::vector<PortStatus> statuses;
    QStringList faults;
    QStringList recoveries;

    PortRig()
    {
        port.onStatusChanged = [this](const PortStatus& s) { statuses.push_back(s); };
        port.onFault = [this](const QString& text) { faults << text; };
        port.onRecovered = [this](const QString& text) { recoveries << text; };
        // The checks run from this timer service, so none happens until a test calls fireDue.
        port.watchPorts(timers);
    }

    // Lets the clock run on to the next check of the ports.
    void nextCheck()
    {
        // Both steps are needed: advancing makes the check due, and fireDue runs it.
        clock.advance(ParallelPort::kCheckIntervalMs);
        timers.fireDue();
    }
};

// Gives TEST_F bodies direct use of the rig's members. The table test below builds a PortRig for
// each case instead, so that no case inherits another's ports or recorded statuses.
class LinuxPortTest : public ::testing::Test, public PortRig {};

TEST(LinuxPortSelection, ChoosesTheBackendAndSaysWhy)
{
    const QString permissionFix =
        QStringLiteral("add your user to the group that owns /dev/parport0 (usually lp) and log in again");
    const struct {
        const char* what;
        std::function<void(FakeParportSystem&)> arrange;
        Backend backend;
        QString device;  // empty: the simulated port's file
        QString reason;
        QString fixHas;
    } cases[] = {
        {"no port at all", [](FakeParportSystem&) {}, Backend::Simulated, {},
         "no parallel port with this address", {}},
        {"a port elsewhere", [](FakeParportSystem& s) { s.add(888); }, Backend::Simulated, {},
         "no parallel port with this address", {}},
        {"a port that opens", [](FakeParportSystem& s) { s.add(632); }, Backend::ParallelPort, "/dev/parport0", {}, {}},
        {"permission denied", [](FakeParportSystem& s) { s.add(632, EACCES); }, Backend::Simulated, {},
         "/dev/parport0: Permission denied", permissionFix},
        {"busy", [](FakeParportSystem& s) { s.add(632, EBUSY); }, Backend::Simulated, {},
         "/dev/parport0: Device or resource busy", "modprobe -r lp"},
        {"no ppdev node", [](FakeParportSystem& s) { s.add(632, ENOENT); }, Backend::Simulated, {},
         "/dev/parport0: No such file or directory", "modprobe ppdev"},
        {"no ppdev node, raw I/O allowed",
         [](FakeParportSystem& s) {
             // A missing device node is the case that lets raw I/O step in. The case after this
             // one differs in its error alone: with EACCES the simulated port is used even though
             // raw I/O is allowed, and the user is told how to get permission.
             s.add(632, ENOENT);
             s.rawAllowed = true;
         },
         Backend::RawIo, "parport0", {}, {}},
        {"permission denied, raw I/O allowed",
         [](FakeParportSystem& s) {
             s.add(632, EACCES);
             s.rawAllowed = true;
         },
         Backend::Simulated, {}, "/dev/parport0: Permission denied", permissionFix},
        {"second of two ports",
         [](FakeParportSystem& s) {
             // The fake numbers ports in the order they are added, so 632 becomes parport1. The
             // port is found by its base, not by being the first one.
             s.add(888);
             s.add(632);
         },
         Backend::ParallelPort, "/dev/parport1", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PortRig rig;
        c.arrange(rig.system);
        // The ports have to be arranged before this call, since selection is what tries to open
        // them and settles the backend.
        rig.port.selectBase(632);
        const PortStatus& s = rig.port.status();
        EXPECT_EQ(s.address, 632);
        EXPECT_EQ(s.backend, c.backend);
        EXPECT_EQ(s.device, c.device.isEmpty() ? rig.place.fileFor(632) : c.device);
        EXPECT_EQ(s.reason, c.reason);
        EXPECT_TRUE(s.fix.contains(c.fixHas)) << s.fix.toStdString();
        EXPECT_FALSE(s.failing);
        EXPECT_EQ(rig.port.selectedSimulatedPort() != nullptr, c.backend == Backend::Simulated);
        // One selection publishes one status, already complete with backend, device and reason; no
        // half-filled status comes before it.
        ASSERT_EQ(rig.statuses.size(), 1u);
        EXPECT_EQ(rig.statuses[0], s);
        EXPECT_TRUE(rig.faults.isEmpty());
    }
}

TEST(PortStatusLine, SaysAddressBackendReasonAndFix)
{
    PortStatus s;
    EXPECT_EQ(statusLine(s), "No port selected");
    s.address = 888;
    s.backend = Backend::ParallelPort;
    s.device = "/dev/parport0";
    // The address is shown in decimal and hex: 0x378 is 3 * 256 + 7 * 16 + 8 = 888.
    EXPECT_EQ(statusLine(s), "Port 888 (0x378): parallel port /dev/parport0");
    s.failing = true;
    s.failure = "/dev/parport0: Input/output error";
    EXPECT_EQ(statusLine(s), "Port 888 (0x378): parallel port /dev/parport0 - FAILING: /dev/parport0: Input/output error");

    PortStatus sim;
    sim.address = 632;
    sim.backend = Backend::Simulated;
    sim.device = "/tmp/zendrell-1000/port-632";
    sim.reason = "/dev/parport0: Permission denied";
    sim.fix = "add your user to the group that owns /dev/parport0 (usually lp) and log in again";
    EXPECT_EQ(statusLine(sim), "Port 632 (0x278): simulated port /tmp/zendrell-1000/port-632 (/dev/parport0: Permission "
                               "denied; add your user to the group that owns /dev/parport0 (usually lp) and log in again)");

    PortStatus raw;
    raw.address = 0xD010;
    raw.backend = Backend::RawIo;
    // With direct access no device is named; the I/O address takes its place in the text.
    EXPECT_EQ(statusLine(raw), "Port 53264 (0xd010): parallel port at I/O address 0xd010 (direct port access)");

    // The summary leaves out why the simulated port is used, never a failure.
    EXPECT_EQ(statusSummary(sim), "Port 632 (0x278): simulated port /tmp/zendrell-1000/port-632");
    // Summary and full line agree here for two different reasons: s is failing, and a failure is
    // kept in the summary, while raw has no reason that could be left out.
    EXPECT_EQ(statusSummary(s), statusLine(s));
    EXPECT_EQ(statusSummary(raw), statusLine(raw));
}

TEST_F(LinuxPortTest, AccessesReachTheSelectedParallelPort)
{
    auto& p = system.add(632);
    port.selectBase(632);
    port.portOut(632, 0x55);
    EXPECT_EQ(p.regs[DataRegister], 0x55);
    p.regs[StatusRegister] = 0x78; // pin 11 high (bit 7 = 0), pins 15..10 high
    // 633 is the base plus one, the status register. Its byte is passed on as the hardware gives
    // it, with bit 7 still inverted.
    EXPECT_EQ(port.portIn(633), 0x78);
    port.portOut(633, 0xFF);
    EXPECT_EQ(p.regs[StatusRegister], 0x78) << "the status register cannot be written";
    EXPECT_EQ(port.portIn(632), 0x55);
}

TEST_F(LinuxPortTest, AccessesReachTheSimulatedPortFile)
{
    port.selectBase(632);
    SimulatedPort* sim = port.selectedSimulatedPort();
    ASSERT_NE(sim, nullptr);
    port.portOut(632, 0x21);
    EXPECT_EQ(sim->in(DataRegister), 0x21);
    // Bit 7 is inverted, so a low pin 11 reads as 1 and all pins low give 0x80 rather than 0.
    // Raising pin 15 below sets bit 3: 0x80 + 0x08 = 0x88.
    EXPECT_EQ(port.portIn(633), 0x80) << "all pins low";
    sim->setPinLevel(15, true);
    EXPECT_EQ(port.portIn(633), 0x88);
}

// Two controllers on one simulated port: the second says who has it, in its
// status line and once in the event log, and leaves the file alone.
TEST_F(LinuxPortTest, ASimulatedPortInUseSaysByWhom)
{
    port.selectBase(632);
    port.portOut(632, 0x11);

    // Shares the place, and so the register file, with the rig's port. Both live in this test
    // process, which is why the holder named below is our own process id; the file counts as in
    // use even within one process.
    LinuxPort other{clock, system, place};
    QStringList otherFaults;
    other.onFault = [&](const QString& text) { otherFaults << text; };
    other.selectBase(632);
    other.portOut(632, 0x22);
    const QString inUse = QStringLiteral("%1 is in use by process %2").arg(place.fileFor(632)).arg(::getpid());
    EXPECT_TRUE(other.status().failing);
    EXPECT_TRUE(other.statusLine().endsWith(QStringLiteral(" - FAILING: ") + inUse)) << other.statusLine().toStdString();
    EXPECT_EQ(otherFaults, QStringList{QStringLiteral("Port 632 failing: ") + inUse});
    EXPECT_FALSE(port.status().failing);
    EXPECT_EQ(port.portIn(632), 0x11);
}

TEST_F(LinuxPortTest, SelectionWritesNothingAndEarlierPortsKeepTheirByte)
{
    auto& lpt1 = system.add(888);
    auto& lpt2 = system.add(632);
    port.selectBase(888);
    port.portOut(888, 0x0F);
    // Counted because a repeated write of 0x0F would not show in the register.
    const long lpt1Writes = lpt1.writes;

    port.selectBase(632);
    EXPECT_EQ(lpt2.writes, 0);
    port.portOut(632, 0xF0);
    EXPECT_EQ(lpt1.regs[DataRegister], 0x0F);
    EXPECT_EQ(lpt1.writes, lpt1Writes);
    EXPECT_TRUE(lpt1.open) << "the earlier port stays claimed with its byte";

    port.selectBase(956); // simulated
    port.portOut(956, 0x01);
    port.selectBase(888);
    EXPECT_EQ(lpt1.opens, 1) << "selected again, not opened again";
    port.portOut(888, 0x03);
    EXPECT_EQ(lpt1.regs[DataRegister], 0x03);
    EXPECT_EQ(lpt2.regs[DataRegister], 0xF0);
    // Going back to an earlier address finds the port as it was left, for simulated ports as for
    // parallel ones.
    port.selectBase(956);
    EXPECT_EQ(port.portIn(956), 0x01) << "the simulated port kept its byte too";
}

TEST_F(LinuxPortTest, AFailingPortIsReportedOncePerEpisodeAndRecovers)
{
    auto& p = system.add(632);
    port.selectBase(632);
    p.regs[StatusRegister] = 0x48;
    EXPECT_EQ(port.portIn(633), 0x48);
    port.portOut(632, 1);
    // Drops the status published by the selection, so that the counts below cover the failure and
    // the recovery alone.
    statuses.clear();

    p.accessError = EIO;
    // Makes 2000 failing accesses, which must give one fault and one status change: an episode is
    // reported when it starts, not per access.
    for (int scan = 0; scan < 1000; ++scan) {
        EXPECT_EQ(port.portIn(633), 0x48) << "the last known status answers";
        port.portOut(632, static_cast<std::uint8_t>(scan));
    }
    ASSERT_EQ(faults.size(), 1);
    EXPECT_EQ(faults[0], "Port 632 failing: /dev/parport0: Input/output error");
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_TRUE(statuses[0].failing);
    EXPECT_TRUE(port.status().failing);
    EXPECT_TRUE(port.statusLine().contains(u"FAILING: /dev/parport0: Input/output error"));
    // The last value tried was 999 cut to a byte, 231; the register still holds the 1 written
    // before the failure.
    EXPECT_EQ(p.regs[DataRegister], 1) << "no write got through";
    EXPECT_TRUE(recoveries.isEmpty());

    p.accessError = 0;
    // After an I/O error the handle stays in use, so the next access that succeeds ends the
    // episode by itself, without waiting for a check. The second write shows that recovery is not
    // announced again.
    port.portOut(632, 0x77);
    port.portOut(632, 0x77);
    EXPECT_EQ(p.regs[DataRegister], 0x77) << "writes reach the port again";
    EXPECT_FALSE(port.status().failing);
    EXPECT_EQ(recoveries, QStringList{QStringLiteral("Port 632 works again")}) << "told once";
    ASSERT_EQ(statuses.size(), 2u);
    EXPECT_FALSE(statuses[1].failing);
    EXPECT_EQ(port.statusLine(), "Port 632 (0x278): parallel port /dev/parport0");

    p.accessError = EIO;
    port.portIn(633);
    EXPECT_EQ(faults.size(), 2) << "a new episode is reported again";
}

TEST_F(LinuxPortTest, ARemovedPortIsNoticedByTheCheckAndFoundAgainByItsAddress)
{
    auto& first = system.add(888);
    port.selectBase(888);
    port.portOut(888, 5);
    statuses.clear();

    first.removed = true; // unbound: the handle stays open and its calls succeed
    // Lookups reveal whether a check ran. The thousand accesses must add none, which keeps the
    // cost of looking for ports out of the scan.
    const long lookups = system.baseLookups;
    for (int scan = 0; scan < 1000; ++scan) {
        port.portOut(888, 6);
        port.portIn(889);
    }
    EXPECT_EQ(system.baseLookups, lookups) << "no check from the accesses";
    // Stops one millisecond short of the interval; the single millisecond added further down makes
    // the check due.
    clock.advance(ParallelPort::kCheckIntervalMs - 1);
    timers.fireDue();
    EXPECT_FALSE(port.status().failing) << "not checked before the interval";

    // Only the check can notice this removal, as accesses to the removed port still succeed.
    clock.advance(1);
    timers.fireDue();
    const QString removed = "/dev/parport0: the port was removed; looking for a port at 0x378 again";
    ASSERT_EQ(faults, QStringList{"Port 888 failing: " + removed});
    EXPECT_EQ(port.statusLine(), "Port 888 (0x378): parallel port /dev/parport0 - FAILING: " + removed);
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_FALSE(first.open) << "the dead handle is closed, freeing its number";

    // Its old name now belongs to a port at another address: never taken.
    auto& other = system.addAs(0, 632);
    nextCheck();
    EXPECT_FALSE(other.open);
    EXPECT_TRUE(port.status().failing);
    // The write to 888 must not land on the new owner of the name parport0, whose address is 632.
    port.portOut(888, 7);
    EXPECT_EQ(other.writes, 0);

    // The name has changed but the address is the same, and the address decides: the check claims
    // parport2 and the status shows the new device.
    auto& back = system.addAs(2, 888);
    nextCheck();
    EXPECT_TRUE(back.open);
    EXPECT_EQ(port.statusLine(), "Port 888 (0x378): parallel port /dev/parport2");
    ASSERT_EQ(statuses.size(), 2u);
    EXPECT_EQ(statuses[1].device, "/dev/parport2");
    EXPECT_EQ(back.writes, 0) << "nothing written on claiming it again";
    port.portOut(888, 8);
    EXPECT_EQ(back.regs[DataRegister], 8) << "writes reach the port again";
    // Waiting for the port over several checks adds no fault while the reason stays the same.
    EXPECT_EQ(faults.size(), 1);
}

TEST_F(LinuxPortTest, AHandleThatDiesIsClaimedAgainByTheCheckNotByAccesses)
{
    auto& p = system.add(632);
    port.selectBase(632);
    // Unlike the I/O error above, ENODEV means the handle itself is dead: it is closed on the
    // first failing access, and later accesses cannot bring the port back.
    p.accessError = ENODEV;
    port.portOut(632, 5);
    EXPECT_FALSE(p.open) << "the dead handle is closed";
    ASSERT_EQ(faults, QStringList{"Port 632 failing: /dev/parport0: No such device"});
    p.accessError = 0;

    // With the handle closed, reads and writes leave the device alone, so the read count must not
    // move before the next check.
    const long reads = p.reads;
    port.portOut(632, 6);
    port.portIn(633);
    EXPECT_EQ(p.opens, 1) << "accesses do not reopen";
    EXPECT_EQ(p.reads, reads);

    nextCheck();
    EXPECT_EQ(p.opens, 2);
    EXPECT_FALSE(port.status().failing);
    port.portOut(632, 7);
    EXPECT_EQ(p.regs[DataRegister], 7);
    EXPECT_EQ(faults.size(), 1);
}

TEST_F(LinuxPortTest, APortFoundAgainButHeldElsewhereSaysSo)
{
    auto& first = system.add(888);
    port.selectBase(888);
    first.removed = true;
    system.add(888, EBUSY); // the printer driver took it when it came back
    // A single check produces two faults: it finds the old port gone, then finds its address again
    // on parport1 and reports why that one cannot be opened.
    nextCheck();
    ASSERT_EQ(faults.size(), 2);
    EXPECT_EQ(faults[1], "Port 888 failing: /dev/parport1: Device or resource busy");
    EXPECT_TRUE(port.status().failing);
    nextCheck();
    EXPECT_EQ(faults.size(), 2) << "told once per reason";
}

TEST_F(LinuxPortTest, ReselectingTriesTheRealPortAgain)
{
    auto& p = system.add(632, EACCES);
    port.selectBase(632);
    EXPECT_EQ(port.status().backend, Backend::Simulated);
    port.portOut(632, 9);

    p.openError = 0; // the user joined the group
    // Selecting the same address again is not a no-op while the simulated port stands in: the
    // parallel port is tried anew. The 9 written to the simulated port is not carried over to the
    // hardware.
    port.selectBase(632);
    EXPECT_EQ(port.status().backend, Backend::ParallelPort);
    EXPECT_EQ(port.status().reason, QString());
    EXPECT_EQ(port.selectedSimulatedPort(), nullptr);
    EXPECT_EQ(p.writes, 0) << "nothing written on selection";
    port.portOut(632, 10);
    EXPECT_EQ(p.regs[DataRegister], 10);
}

TEST_F(LinuxPortTest, AnUnusableSimulatedPortIsReportedAtSelection)
{
    ASSERT_EQ(::mkdir(place.folder.toLocal8Bit().constData(), 0700), 0);
    // A separate chmod sets the mode exactly, as mkdir's mode is subject to the umask. The folder
    // is now open to others, which makes it unusable, and it has to be so before the selection
    // first uses it.
    ASSERT_EQ(::chmod(place.folder.toLocal8Bit().constData(), 0755), 0);
    port.selectBase(632);
    EXPECT_EQ(port.status().backend, Backend::Simulated);
    EXPECT_TRUE(port.status().failing);
    ASSERT_EQ(faults.size(), 1);
    EXPECT_TRUE(faults[0].startsWith(u"Port 632 failing: cannot use ")) << faults[0].toStdString();
    port.portOut(632, 4);
    EXPECT_EQ(port.portIn(632), 4) << "registers in memory still work";
    // Selecting again while the same failure lasts does not start a new episode.
    port.selectBase(632);
    EXPECT_EQ(faults.size(), 1) << "the same episode";
}

TEST_F(LinuxPortTest, RawIoReadsTheHardwareStatusAndWritesData)
{
    // A missing device node together with allowed raw access selects the raw backend.
    system.add(888, ENOENT);
    system.rawAllowed = true;
    port.selectBase(888);
    system.rawBytes[889] = 0x7F;
    EXPECT_EQ(port.portIn(889), 0x7F);
    port.portOut(888, 0xA5);
    port.portOut(889, 0x00);
    EXPECT_EQ(system.rawBytes[888], 0xA5);
    EXPECT_EQ(system.rawBytes[889], 0x7F);
    // Two writes were made but one reached the hardware: the one to 889, the status register, is
    // dropped.
    EXPECT_EQ(system.rawOuts, 1);
}

TEST_F(LinuxPortTest, OtherAddressesOpenTheirPortWithoutChangingTheSelection)
{
    auto& lpt1 = system.add(888);
    // No port has this address, so the selection rests on a simulated port while the accesses to
    // 888 go to a parallel one.
    port.selectBase(632);
    // The first access to an address that was never selected opens its port on the way, and the
    // port is kept for later use.
    port.portOut(888, 7);
    EXPECT_EQ(lpt1.regs[DataRegister], 7);
    lpt1.regs[StatusRegister] = 0x30;
    EXPECT_EQ(port.portIn(889), 0x30);
    EXPECT_EQ(port.status().address, 632);
    EXPECT_EQ(lpt1.opens, 1);
    port.selectBase(888);
    EXPECT_EQ(lpt1.opens, 1) << "the port opened on the way is the one selected";
}

} // namespace
} // namespace zendrell
