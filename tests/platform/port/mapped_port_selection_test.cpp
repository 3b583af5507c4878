/*
 * Tests addresses that a port map hands to another backend. A map text is parsed and given to the
 * controller together with a maker function; selecting a mapped address calls the maker, which
 * returns either a port or a reason and a fix. The fake port records register values and checks,
 * and can change its health on demand. Where the maker refuses or the entry is faulty, the
 * simulated port serves the address, even if a parallel port exists there.
 */
#include "support/fake_parport_system.h"
#include "support/manual_clock.h"
#include "support/manual_timer_service.h"
#include "platform/port/linux_port.h"
#include "platform/port/parallel_port.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace zendrell {
namespace {

using Backend = PortStatus::Backend;

// A mapped port in memory: its registers, what it says it is, and a switch
// for its health.
class FakeMappedPort final : public MappedPort {
public:
    explicit FakeMappedPort(QString description) : description_(std::move(description)) {}
    std::uint8_t in(int reg) override { return regs[static_cast<std::size_t>(reg)]; }
    void out(int reg, std::uint8_t value) override { regs[static_cast<std::size_t>(reg)] = value; }
    QString description() const override { return description_; }
    void check() override { ++checks; }

    // Sets the description before the failure, so that a status built in response to setFailure
    // already reads the new text. An empty reason ends the failure.
    void fail(const QString& why, QString description)
    {
        description_ = std::move(description);
        setFailure(why);
    }

    std::array<std::uint8_t, 3> regs{};
    int checks = 0;

private:
    QString description_;
};

// Builds a controller with a map already set, so each test starts at the selection. As in the
// other rig, members come after those they are built from, and the callbacks point back to the
// rig.
struct MappedRig {
    QTemporaryDir tmp;
    ManualClock clock;
    ManualTimerService timers{clock};
    FakeParportSystem system;
    SimulatedPortPlace place{tmp.path() + QStringLiteral("/zendrell"), ::geteuid()};
    LinuxPort port{clock, system, place};
    std::vector<const PortMapEntry*> asked;
    // Borrowed: the controller owns the port once the maker has returned it. Stays null until a
    // mapped address is opened.
    FakeMappedPort* made = nullptr;
    QString refusal; // the maker's reason when it makes nothing
    QStringList faults;
    QStringList recoveries;

    explicit MappedRig(const char* map)
    {
        const PortMapParse parse = parsePortMap(QString::fromLatin1(map), QStringLiteral("ports.conf"));
        // A section that maps no lines is not a parse error: its fault stays with the entry and
        // shows up when the port is selected.
        EXPECT_TRUE(parse.errors.isEmpty());
        // The maker is stored here and runs at selection; a test can therefore set refusal after
        // the rig is built.
        port.setPortMap(parse.map, [this](const PortMapEntry& entry) {
            asked.push_back(&entry);
            MappedPortOpening opening;
            if (!refusal.isEmpty()) {
                opening.reason = refusal;
                opening.fix = QStringLiteral("do this");
                return opening;
            }
            auto p = std::make_unique<FakeMappedPort>(QStringLiteral("GPIO chip c (/dev/gpiochip0), inputs 1"));
            // The plain pointer has to be taken before the move, which leaves p empty.
            made = p.get();
            opening.port = std::move(p);
            return opening;
        });
        port.onFault = [this](const QString& text) { faults << text; };
        port.onRecovered = [this](const QString& text) { recoveries << text; };
        port.watchPorts(timers);
    }
};

constexpr const char* GpioLpt2 = "[LPT2]\nbackend = gpio\nchip = c\ninput1 = 1\n";

TEST(MappedPortSelection, AMappedPortIsServedByItsBackendAndSaysWhatServesIt)
{
    MappedRig rig(GpioLpt2);
    rig.system.add(632); // a parallel port at the same address is left alone
    rig.port.selectBase(632);
    ASSERT_TRUE(rig.made);
    ASSERT_EQ(rig.asked.size(), 1u);
    EXPECT_EQ(rig.asked[0]->base, 632);
    EXPECT_EQ(rig.port.status().backend, Backend::Mapped);
    EXPECT_EQ(rig.port.statusLine(), "Port 632 (0x278): GPIO chip c (/dev/gpiochip0), inputs 1");
    EXPECT_FALSE(rig.system.port(0).open);
    EXPECT_EQ(rig.port.selectedSimulatedPort(), nullptr);

    rig.port.portOut(632, 0x5A);
    EXPECT_EQ(rig.made->regs[DataRegister], 0x5A);
    rig.made->regs[StatusRegister] = 0x40;
    EXPECT_EQ(rig.port.portIn(633), 0x40);

    // The watch checks it, and what it says after a change of health shows.
    rig.timers.fireDue();
    rig.clock.advance(ParallelPort::kCheckIntervalMs);
    rig.timers.fireDue();
    // Two fireDue calls give one check, because no interval had passed at the first.
    EXPECT_EQ(rig.made->checks, 1);
    // The change of health reaches the status line and the fault list without an access or a check
    // in between.
    rig.made->fail(QStringLiteral("/dev/gpiochip0: No such device"), QStringLiteral("GPIO chip c (gone)"));
    EXPECT_EQ(rig.port.statusLine(), "Port 632 (0x278): GPIO chip c (gone) - FAILING: /dev/gpiochip0: No such device");
    EXPECT_EQ(rig.faults, QStringList{"Port 632 failing: /dev/gpiochip0: No such device"});
    // The port may come back under another device; the line follows the new description, and the
    // end of the failure counts as a recovery.
    rig.made->fail({}, QStringLiteral("GPIO chip c (/dev/gpiochip1), inputs 1"));
    EXPECT_EQ(rig.port.statusLine(), "Port 632 (0x278): GPIO chip c (/dev/gpiochip1), inputs 1");
    EXPECT_EQ(rig.recoveries, QStringList{"Port 632 works again"});
}

// A mapped port that cannot be had, or whose entry is faulty, falls back to
// the simulated port and says why; never to the parallel port at its address.
TEST(MappedPortSelection, AMappedPortThatCannotBeHadFallsBackToTheSimulatedPort)
{
    {
        MappedRig rig(GpioLpt2);
        rig.system.add(632);
        rig.refusal = QStringLiteral("ports.conf:4: no line named GPIO99 on chip c");
        rig.port.selectBase(632);
        EXPECT_EQ(rig.port.status().backend, Backend::Simulated);
        // The maker's reason and fix are taken over word for word into the status.
        EXPECT_EQ(rig.port.status().reason, rig.refusal);
        EXPECT_EQ(rig.port.status().fix, "do this");
        EXPECT_FALSE(rig.system.port(0).open);

        // Selected again, it is tried again.
        rig.refusal.clear();
        // Leaves the address and comes back. A refused mapped port is not settled for good: the
        // maker is asked again, and this time its port replaces the simulated one.
        rig.port.selectBase(888);
        rig.port.selectBase(632);
        EXPECT_EQ(rig.port.status().backend, Backend::Mapped);
    }
    {
        MappedRig rig("[LPT2]\nbackend = gpio\nchip = c\n");
        rig.system.add(632);
        rig.port.selectBase(632);
        // A faulty entry never gets as far as the maker; the reason comes from the entry and names
        // the map's file and line.
        EXPECT_TRUE(rig.asked.empty());
        EXPECT_EQ(rig.port.status().backend, Backend::Simulated);
        EXPECT_EQ(rig.port.status().reason,
                  "ports.conf:1: port LPT2 maps no line (input1 .. input5, output1 .. output8)");
        EXPECT_FALSE(rig.system.port(0).open);
    }
}

TEST(MappedPortSelection, PortsTheMapLeavesToTheParallelPortAreServedAsWithoutAMap)
{
    // Covers both ways of leaving a port to the parallel backend: 888 is given to parport by name,
    // and 956 does not appear in the map. The gpio entry for LPT2 must not affect either.
    MappedRig rig("[LPT1]\nbackend = parport\n[LPT2]\nbackend = gpio\nchip = c\ninput1 = 1\n");
    rig.system.add(888);
    rig.system.add(956);
    rig.port.selectBase(888);
    EXPECT_EQ(rig.port.status().backend, Backend::ParallelPort);
    rig.port.selectBase(956);
    EXPECT_EQ(rig.port.status().backend, Backend::ParallelPort);
    EXPECT_TRUE(rig.asked.empty());
}

} // namespace
} // namespace zendrell
