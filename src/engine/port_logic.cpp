// The output byte on the lamps and the port, and the choice of port.
#include "base/conversion_error.h"
#include "base/number_text.h"
#include "base/port_addresses.h"
#include "controller.h"
#include "point_map.h"

#include <array>
#include <bit>

namespace zendrell {

namespace {

// The tester's texts of every byte, made once: a scan may commit a different
// byte at every step, and a shared text costs no formatting nor allocation.
struct ByteTexts {
    std::array<QString, 256> decimal, hex;
    ByteTexts()
    {
        for (int v = 0; v < 256; ++v) {
            decimal[static_cast<std::size_t>(v)] = QString::number(v);
            hex[static_cast<std::size_t>(v)] = QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper();
        }
    }
};

const ByteTexts& byteTexts()
{
    static const ByteTexts texts;
    return texts;
}

} // namespace

void Controller::showOutputLamps(std::uint8_t lamps)
{
    if (lamps == outputLamps_)
        return;
    outputLamps_ = lamps;
    view_->outputLampsChanged(lamps);
}

void Controller::showTesterOutputLamps(std::uint8_t lamps)
{
    if (lamps == testerOutputLamps_)
        return;
    testerOutputLamps_ = lamps;
    view_->testerOutputLampsChanged(lamps);
}

void Controller::showInputLamps(std::uint8_t lamps)
{
    if (lamps == inputLamps_)
        return;
    inputLamps_ = lamps;
    view_->inputLampsChanged(lamps);
}

void Controller::showAndCommitOutputs(std::uint8_t value)
{
    // Bit 0 is the byte's first point.
    for (unsigned bits = value; bits != 0; bits &= bits - 1) {
        const int k = points::OutputByte.first + std::countr_zero(bits);
        auto& toggle = state_.testerToggles[static_cast<std::size_t>(k)];
        toggle = !toggle;
    }
    showOutputLamps(value);
    showTesterOutputLamps(value);
    commitOutputByte(value);
}

void Controller::commitOutputByte(std::uint8_t value)
{
    if (!setup_.outputsDisabled && state_.portSelected)
        services_.port.portOut(state_.portAddress, value);
    if (trace_) [[unlikely]]
        trace_->outputs(value);
    // Rewriting a field with its own text changes nothing; skip the text
    // work when neither the byte nor the fields moved since the last write.
    if (value == shownByte_ && testerDecimal_.revision() == shownDecimalRevision_
        && testerHex_.revision() == shownHexRevision_)
        return;
    const ByteTexts& texts = byteTexts();
    testerDecimal_.set(texts.decimal[value]);
    testerHex_.set(texts.hex[value]);
    shownByte_ = value;
    shownDecimalRevision_ = testerDecimal_.revision();
    shownHexRevision_ = testerHex_.revision();
}

std::uint16_t Controller::portAddressOf(const QString& name)
{
    const std::optional<std::uint16_t> address = portAddressFromName(name);
    if (!address)
        throw ConversionError::invalidInteger(name);
    return *address;
}

void Controller::selectPort(const QString& name)
{
    // An address text keeps the low 16 bits of its number; the check mark
    // stays where it was.
    int checked = checkedLpt_;
    const std::uint16_t address = portAddressOf(name);
    if (const std::optional<std::uint16_t> lpt = lptAddress(name))
        checked = *lpt == Lpt1Address ? 1 : 2;
    state_.portAddress = address;
    state_.portSelected = true;
    checkedLpt_ = checked;
    services_.port.selectBase(address);
    view_->portChanged();
}

} // namespace zendrell
