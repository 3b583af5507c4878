#pragma once

#include <QString>
#include <cstdint>

namespace zendrell {

class Controller;
struct SetupModel;

// The I/O Tester page: eight bit buttons and two byte fields drive the
// outputs by hand; a polling loop shows the five inputs on their own lamps
// and as a number. The port logic it goes through is the controller's.
class IoTester {
public:
    IoTester(Controller& controller, SetupModel& setup);
    IoTester(const IoTester&) = delete;
    IoTester& operator=(const IoTester&) = delete;

    // --- Driving the outputs ---
    // Bit button n (1-8): flips its toggle, then sets bit n-1 of the output
    // byte when the toggle is now on and clears it when off, lights or darkens
    // lamp dn alike and commits the byte. The Controller page's lamps and the
    // other toggles are left alone. A toggle that disagrees with its bit
    // (see Controller::showAndCommitOutputs) makes a click that changes nothing.
    void clickBit(int n);
    // "Send Dec": the number in the Decimal field, cut to its low 8 bits,
    // becomes the output byte, shown on every output lamp and committed. An
    // empty field sends nothing; a text that is no number shows the
    // "Zendrell" error box and changes nothing.
    void sendDecimal();
    // "Send Hex": as sendDecimal, with the Hex field read after a "$".
    void sendHex();

    // --- Watching the inputs ---
    // Reads and shows the inputs over and over, yielding on every pass, until
    // a stop is requested; then switches every output off (output byte 0,
    // shown and committed). A loop started from a yield of this one (the page
    // entered again) runs inside it, and one request ends all of them.
    void poll();
    // Ends every polling loop at the end of its current pass. The page
    // change to Program Code requests it; so does a request to close the
    // window, which withdraws it when the close is cancelled.
    void requestPollStop() { pollStop_ = true; }
    void withdrawPollStop() { pollStop_ = false; }
    bool pollStopRequested() const { return pollStop_; }
    // How many polling loops are running, one inside the other.
    int pollingLoops() const { return loops_; }
    // Passes made by every polling loop so far.
    std::uint64_t passes() const { return passes_; }

    // The input lamps i1-i5 (bit n-1 = lamp n): all lit until the first pass.
    std::uint8_t inputLamps() const { return inputLamps_; }
    // The read-outs: the weights of the inputs that are NOT on, added up
    // (31 until the first pass), in decimal and as two hexadecimal digits.
    int readout() const { return readout_; }
    QString readoutDecimal() const;
    QString readoutHex() const;

    // --- Captions ---
    // Writes the two panel captions for a port name: "<name>: Outputs", and
    // "<name>: Inputs" for LPT1 and LPT2, else the status register's address
    // ("$0379: Inputs" for 888). A name that is no number throws
    // ConversionError after the outputs caption was written.
    void writePanelCaptions(const QString& portName);
    // While the page polls with no port selected, both read "No port
    // selected": nothing is read from or written to any port.
    QString outputsCaption() const;
    QString inputsCaption() const;
    bool noPortShown() const { return noPort_; }
    // The input-sense text follows the "Set Inputs Active High" mark.
    void showInputSense();
    const QString& inputSenseText() const { return inputSenseText_; }

private:
    void send(const QString& text);
    void showReadout(int value);
    void showInputLamps(std::uint8_t lamps);
    void showNoPort(bool none);

    Controller& controller_;
    SetupModel& setup_;
    bool pollStop_ = false;
    int loops_ = 0;
    std::uint64_t passes_ = 0;
    std::uint8_t inputLamps_ = 0x1F;
    int readout_ = 0x1F;
    bool noPort_ = false;
    QString outputsCaption_;
    QString inputsCaption_;
    QString inputSenseText_;
};

} // namespace zendrell
