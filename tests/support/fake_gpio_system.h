/*
 * Keeps GPIO chips in memory and hands out integer descriptors, so that code written against
 * GpioSystem runs without hardware. openChip() gives a descriptor with no line offsets;
 * requestLines() uses it to claim lines and gives a second descriptor that holds their offsets in
 * request order. Reading and setting values work on that second one, bit i standing for the i-th
 * requested line. Both kinds share one table, and a removed chip turns into ENODEV in chipOf().
 * Levels are stored as physical ones, with activeLow applied only as values pass in or out. Calls
 * return 0 or an errno value.
 */
#pragma once

#include "platform/port/gpio_system.h"

#include <cerrno>
#include <deque>
#include <map>

namespace zendrell {

// A GpioSystem in memory for tests and benchmarks: chips with named lines,
// each line with its direction, flags and physical level (what the outside
// drives into an input, what the chip drives out of an output). remove()
// takes a chip away as the kernel does: it is no longer listed and every call
// on a descriptor still open to it fails with ENODEV.
class FakeGpioSystem final : public GpioSystem {
public:
    struct Line {
        QString name;
        bool used = false;
        QString consumer;
        bool output = false;
        bool activeLow = false;
        GpioLineConfig::Bias bias = GpioLineConfig::Bias::AsIs;
        bool outside = false; // the level driven into the line from outside
        bool driven = false;  // the level the chip drives while an output
        bool level() const { return output ? driven : outside; }
    };
    struct Chip {
        QString path;
        QString label;
        std::vector<Line> lines;
        int openError = 0;
        // Only marked, never erased: open descriptors hold the chip's index, which has to stay
        // valid.
        bool removed = false;
    };

    // A chip at /dev/gpiochip<n> whose lines are named by `names` ("" for none).
    Chip& add(int n, const QString& label, const QStringList& names)
    {
        // The deque keeps references to its elements valid as more are appended, so a test may
        // hold on to the returned chip while it adds others.
        Chip& c = chips_.emplace_back();
        c.path = QStringLiteral("/dev/gpiochip%1").arg(n);
        c.label = label;
        for (const QString& name : names)
        {
            Line& l = c.lines.emplace_back();
            l.name = name;
        }
        return c;
    }
    // A chip of 16 lines named GPIO0 .. GPIO15.
    Chip& addSixteen(int n, const QString& label)
    {
        QStringList names;
        for (int i = 0; i < 16; ++i)
            names << QStringLiteral("GPIO%1").arg(i);
        return add(n, label, names);
    }
    // The index counts chips in the order they were added, removed ones included; it is not the
    // number in the path. An index out of range throws.
    Chip& chip(std::size_t k) { return chips_.at(k); }
    void remove(std::size_t k) { chips_.at(k).removed = true; }

    int accessError = 0; // given by getValues and setValues while non-zero
    // These count calls that reached a present chip, including those that then fail with
    // accessError, but not those that end in ENODEV.
    long gets = 0;
    long sets = 0;
    long reconfigures = 0;
    // Counts chip and request descriptors alike, so it is 0 again only when both kinds are closed.
    int openFds() const { return static_cast<int>(fds_.size()); }

    std::vector<QString> chipPaths() override
    {
        std::vector<QString> paths;
        for (const Chip& c : chips_) {
            if (!c.removed)
                paths.push_back(c.path);
        }
        return paths;
    }
    int openChip(const QString& path, int& chip) override
    {
        for (std::size_t k = 0; k < chips_.size(); ++k) {
            Chip& c = chips_[k];
            // Skipping removed chips lets a chip added later under the same path be opened in
            // place of the old one.
            if (c.removed || c.path != path)
                continue;
            if (c.openError)
                return c.openError;
            chip = newFd({k, {}});
            return 0;
        }
        return ENOENT;
    }
    int chipInfo(int chip, GpioChipInfo& info) override
    {
        Chip* c = chipOf(chip);
        if (!c)
            return ENODEV;
        // Drops the five characters of "/dev/", so "/dev/gpiochip0" gives "gpiochip0".
        info.name = c->path.mid(5);
        info.label = c->label;
        info.lines = static_cast<unsigned>(c->lines.size());
        return 0;
    }
    int lineInfo(int chip, unsigned offset, GpioLineInfo& info) override
    {
        Chip* c = chipOf(chip);
        if (!c)
            return ENODEV;
        if (offset >= c->lines.size())
            return EINVAL;
        const Line& l = c->lines[offset];
        info.name = l.name;
        info.used = l.used;
        info.consumer = l.consumer;
        return 0;
    }
    int requestLines(int chip, const std::vector<GpioLineRequest>& lines, std::uint64_t values,
                     const QString& consumer, int& request) override
    {
        Chip* c = chipOf(chip);
        if (!c)
            return ENODEV;
        // Every line is checked before the first is claimed, so a request that fails with EINVAL
        // or EBUSY leaves no line marked as used.
        std::vector<unsigned> offsets;
        for (const GpioLineRequest& r : lines) {
            if (r.offset >= c->lines.size())
                return EINVAL;
            if (c->lines[r.offset].used)
                return EBUSY;
            offsets.push_back(r.offset);
        }
        for (unsigned o : offsets) {
            c->lines[o].used = true;
            c->lines[o].consumer = consumer;
        }
        // The request takes over the chip's index, not the chip's descriptor, so closing the
        // latter leaves the request and its claimed lines in place.
        request = newFd({fds_.at(chip).chip, offsets});
        configure(*c, lines, values);
        return 0;
    }
    int reconfigure(int request, const std::vector<GpioLineRequest>& lines, std::uint64_t values) override
    {
        Chip* c = chipOf(request);
        if (!c)
            return ENODEV;
        ++reconfigures;
        // Bit i of `values` belongs to lines[i] here, while getValues() and setValues() go by the
        // offsets stored at the request; the caller has to keep the order of the request for the
        // two to agree.
        configure(*c, lines, values);
        return 0;
    }
    int getValues(int request, std::uint64_t mask, std::uint64_t& values) override
    {
        Chip* c = chipOf(request);
        if (!c)
            return ENODEV;
        ++gets;
        if (accessError)
            return accessError;
        values = 0;
        const auto& offsets = fds_.at(request).offsets;
        for (std::size_t i = 0; i < offsets.size(); ++i) {
            const Line& l = c->lines[offsets[i]];
            // The inequality turns a physical level into a logical one: an active-low line at low
            // level (false != true) reads as 1. Lines outside the mask read as 0.
            if ((mask >> i) & 1u && l.level() != l.activeLow)
                values |= std::uint64_t{1} << i;
        }
        return 0;
    }
    int setValues(int request, std::uint64_t mask, std::uint64_t values) override
    {
        Chip* c = chipOf(request);
        if (!c)
            return ENODEV;
        ++sets;
        if (accessError)
            return accessError;
        const auto& offsets = fds_.at(request).offsets;
        for (std::size_t i = 0; i < offsets.size(); ++i) {
            Line& l = c->lines[offsets[i]];
            // Inputs in the mask are passed over without an error. For an active-low output, value
            // 1 stores a low level (true != true is false).
            if ((mask >> i) & 1u && l.output)
                l.driven = (((values >> i) & 1u) != 0) != l.activeLow;
        }
        return 0;
    }
    void close(int fd) override
    {
        const auto it = fds_.find(fd);
        if (it == fds_.end())
            return;
        // Goes to the chip directly rather than through chipOf(), so that descriptors of a removed
        // chip can still be closed and leave the table.
        Chip& c = chips_[it->second.chip];
        for (unsigned o : it->second.offsets) {
            c.lines[o].used = false;
            c.lines[o].consumer.clear();
        }
        fds_.erase(it);
    }

private:
    struct Fd {
        std::size_t chip;
        std::vector<unsigned> offsets; // empty for a chip's descriptor
    };

    int newFd(Fd fd)
    {
        fds_.emplace(next_, std::move(fd));
        // Numbers only go up, so a descriptor already closed is never mistaken for a newer one.
        return next_++;
    }
    Chip* chipOf(int fd)
    {
        const auto it = fds_.find(fd);
        if (it == fds_.end())
            return nullptr;
        Chip& c = chips_[it->second.chip];
        return c.removed ? nullptr : &c;
    }
    static void configure(Chip& c, const std::vector<GpioLineRequest>& lines, std::uint64_t values)
    {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            Line& l = c.lines[lines[i].offset];
            l.activeLow = lines[i].activeLow;
            // An as-is line takes over the new polarity only; its direction, bias and driven level
            // stay as they were.
            if (lines[i].asIs)
                continue;
            l.bias = lines[i].bias;
            l.output = lines[i].output;
            if (l.output)
                l.driven = (((values >> i) & 1u) != 0) != l.activeLow;
        }
    }

    std::deque<Chip> chips_;
    std::map<int, Fd> fds_;
    int next_ = 100;
};

} // namespace zendrell
