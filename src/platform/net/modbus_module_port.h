#pragma once

#include "host/timer_service.h"
#include "fieldbus/modbus_client_requests.h"
#include "platform/port/mapped_port.h"
#include "modbus_module_link.h"
#include "setup/modbus_module_section.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace zendrell {

// A port served by a Modbus/TCP I/O module, behind the parallel port's
// registers: the status register shows the five inputs at the bits a
// parallel port shows its pins, the data register holds the eight outputs.
//
// The scan never waits for the module: it reads the inputs last polled and
// writes the output byte here. On the event loop the port polls the inputs
// every poll period and, when the byte differs from what the module was last
// told, writes the byte the controller holds at that moment (never a queue of
// older ones); one request at a time, the write first. A request not answered
// within the timeout, a lost connection or an answer that does not fit ends
// the connection; the port then tries again after a pause that doubles from
// MinPauseMs to MaxPauseMs. An exception answer keeps the connection and the
// request is tried again at the next poll. Each of these makes the port
// failing, naming the module and the cause; an answered poll (and the
// outputs written) ends it, and only an answered poll resets the pause. After each connection the module is first given the byte
// the controller holds, so that an output switched off meanwhile (Stop) does
// not come back on. Until the controller writes its byte, none is written.
// While failing, the inputs read as last polled. When the port goes (the
// program ends), a byte the module was not given yet is sent at once.
class ModbusModulePort final : public MappedPort {
public:
    static constexpr int MinPauseMs = 100;
    static constexpr int MaxPauseMs = 5000;
    // Connecting may take longer than an answer (name lookup, ARP).
    static constexpr int MinConnectWaitMs = 1000;

    ModbusModulePort(const ModbusModuleConfig& config, TimerService& timers, std::unique_ptr<ModbusModuleLink> link);
    ~ModbusModulePort() override;
    ModbusModulePort(const ModbusModulePort&) = delete;
    ModbusModulePort& operator=(const ModbusModulePort&) = delete;

    std::uint8_t in(int reg) override;
    void out(int reg, std::uint8_t value) override;

    // "Modbus/TCP module 192.168.1.50:502 unit 1, inputs discrete 0, outputs coils 0"
    QString description() const override;
    const ModbusModuleConfig& config() const { return config_; }
    // The pause before the next connection attempt.
    int pauseMs() const { return pauseMs_; }

private:
    enum class State { Waiting, Connecting, Ready, Asking };
    enum class Asked { Nothing, Read, Write };

    void connectNow();
    void connected();
    void received(const QByteArray& bytes);
    void answered(const ModbusPdu& answer);
    void timedOut();
    void pollTick();
    // Sends the next request when none is waiting for its answer.
    void askNext();
    void ask(Asked what, const ModbusPdu& request);
    // Ends the connection for this cause and tries again after the pause.
    void lose(const QString& cause);
    void showHealth();

    bool outputsToWrite() const { return hasWanted_ && (!moduleKnown_ || moduleOutputs_ != wanted_); }
    // The write of the byte the controller holds now.
    ModbusPdu writeRequest() const;
    QString readText() const;
    QString writeText() const;

    ModbusModuleConfig config_;
    std::unique_ptr<ModbusModuleLink> link_;
    std::unique_ptr<IntervalTimer> poll_;
    std::unique_ptr<IntervalTimer> answerWait_;
    std::unique_ptr<IntervalTimer> retry_;
    ModbusFrameReader reader_;

    State state_ = State::Waiting;
    Asked asked_ = Asked::Nothing;
    ModbusPdu request_;
    std::uint16_t transaction_ = 0;
    std::uint8_t written_ = 0; // the byte the write waiting for its answer carries
    bool pollDue_ = false;
    bool writeHeld_ = false; // refused: tried again at the next poll
    int pauseMs_ = MinPauseMs;

    std::uint8_t inputs_ = 0; // bit n-1 = input n on
    std::uint8_t wanted_ = 0;
    bool hasWanted_ = false;
    std::uint8_t moduleOutputs_ = 0;
    bool moduleKnown_ = false;
    std::uint8_t control_ = 0;

    // What is wrong, by kind: the connection's, the reads', the writes'.
    QString linkFailure_;
    QString readFailure_;
    QString writeFailure_;
};

} // namespace zendrell
