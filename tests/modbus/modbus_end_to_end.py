#!/usr/bin/env python3
"""zendrell-run's Modbus/TCP server against an independent client (pymodbus).

Runs zendrell-run on a small program on a simulated port (a private
XDG_RUNTIME_DIR, port address 4660) with --modbus on a free loopback port,
read-only and then with --modbus-write, and checks every table, the writes and
their refusals, a pin changed with zendrell-port, a malformed request, an idle
client and the limit of eight clients.

Usage: modbus_end_to_end.py ZENDRELL_RUN ZENDRELL_PORT
"""
import os
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time

from pymodbus.client import ModbusTcpClient

RUN, PORT_TOOL = sys.argv[1], sys.argv[2]
SIMULATED_PORT = "4660"
DEADLINE = 10.0  # seconds to wait for another process
PROGRAM = "input 1 out 1\r\ninput 9 out 2\r\nout 10\r\ninput 2 out 31\r\n"

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for(condition, what):
    end = time.monotonic() + DEADLINE
    while time.monotonic() < end:
        if condition():
            return True
    check(False, "in time: " + what)
    return False


class Runner:
    """zendrell-run with its standard error read line by line."""

    def __init__(self, env, folder, *options):
        self.port = free_port()
        args = [RUN, "--port", SIMULATED_PORT, "--modbus", f"127.0.0.1:{self.port}", *options, "plant.cde"]
        self.process = subprocess.Popen(args, cwd=folder, env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE, text=True)
        self.status = []
        end = time.monotonic() + DEADLINE
        while time.monotonic() < end:
            line = self.process.stderr.readline()
            if not line:
                break
            self.status.append(line.rstrip("\n"))
            if line.startswith("Modbus/TCP:"):
                break

    def stop(self):
        self.process.send_signal(signal.SIGINT)
        try:
            code = self.process.wait(DEADLINE)
        except subprocess.TimeoutExpired:
            self.process.kill()
            code = "killed"
        self.process.stderr.close()
        check(code == 0, f"zendrell-run stops on SIGINT with exit status 0 (got {code})")


def raw_frame(transaction, pdu, unit=1):
    return struct.pack(">HHHB", transaction, 0, len(pdu) + 1, unit) + pdu


def closed_by_server(sock):
    """True once the server has closed the connection."""
    sock.settimeout(DEADLINE)
    try:
        return sock.recv(1024) == b""
    except (ConnectionResetError, socket.timeout):
        return False


def exception_code(response):
    return getattr(response, "exception_code", None) if response.isError() else None


def main():
    with tempfile.TemporaryDirectory() as folder:
        runtime = os.path.join(folder, "run")
        os.mkdir(runtime, 0o700)
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime)
        with open(os.path.join(folder, "plant.cde"), "w", newline="") as f:
            f.write(PROGRAM)

        def port_tool(*args):
            return subprocess.run([PORT_TOOL, "--port", SIMULATED_PORT, *args], env=env, check=True,
                                  capture_output=True, text=True).stdout

        port_tool("pins", "15=0", "13=0", "12=0", "10=0", "11=0")

        # --- Read-only ---
        runner = Runner(env, folder)
        check(f"Modbus/TCP: listening on 127.0.0.1:{runner.port} (read-only)" in runner.status,
              "the runner says where it listens: " + repr(runner.status))
        client = ModbusTcpClient("127.0.0.1", port=runner.port, timeout=3)
        check(client.connect(), "the client connects")

        coils = client.read_coils(0, 16)
        check(not coils.isError() and coils.bits[:16] == [False] * 9 + [True] + [False] * 6,
              "coils 1-16: latch 10 alone is on")
        inputs = client.read_discrete_inputs(0, 99)
        check(not inputs.isError() and not any(inputs.bits[:5]) and inputs.bits[9],
              "discrete inputs 1-99: no real input, input 10 on")
        registers = client.read_input_registers(0, 8)
        check(not registers.isError() and registers.registers[:6] == [0, 0, 0, 0, 0, 0],
              "input registers: output byte, input bits, counts")
        first_scans = registers.registers[6] | registers.registers[7] << 16
        later = client.read_input_registers(6, 2)
        check(not later.isError() and (later.registers[0] | later.registers[1] << 16) > first_scans > 0,
              "the completed scans count on")
        presets = client.read_holding_registers(0, 9)
        check(not presets.isError() and presets.registers == [1000] * 4 + [0] * 4 + [1000],
              "holding registers: the presets of a new program")
        check(exception_code(client.read_coils(91, 1)) == 2, "a coil beyond 91: illegal data address")
        check(exception_code(client.read_holding_registers(0, 10)) == 2, "ten presets: illegal data address")

        # A pin switched from a shell is seen on the discrete input, and the
        # program's output 1 follows it on the coil and the output byte.
        port_tool("pins", "15=1", "12=1")
        wait_for(lambda: client.read_discrete_inputs(0, 5).bits[:5] == [True, False, True, False, False],
                 "pins 15 and 12 read as inputs 1 and 3")
        wait_for(lambda: client.read_coils(0, 1).bits[0], "output 1 follows input 1")
        check(client.read_input_registers(0, 2).registers == [1, 5], "output byte 1, input bits 5")
        port_tool("pins", "15=0", "12=0")
        wait_for(lambda: not client.read_discrete_inputs(0, 1).bits[0], "pin 15 low again")

        # Writes are refused while read-only.
        check(exception_code(client.write_coil(8, True)) == 1, "read-only: a latch write is an illegal function")
        check(exception_code(client.write_register(0, 5)) == 1, "read-only: a preset write is an illegal function")
        check(client.read_holding_registers(0, 1).registers == [1000], "read-only: the preset is unchanged")

        # A request with a bad quantity gets an exception; bytes that are no
        # Modbus/TCP close the connection; the server goes on for the others.
        with socket.create_connection(("127.0.0.1", runner.port)) as s:
            s.settimeout(DEADLINE)
            s.sendall(raw_frame(1, bytes([0x03, 0, 0, 0, 0])))
            check(s.recv(64) == struct.pack(">HHHBBB", 1, 0, 3, 1, 0x83, 3), "no registers asked: illegal data value")
            s.sendall(b"GET / HTTP/1.1\r\n\r\n")
            check(closed_by_server(s), "bytes that are no Modbus/TCP close the connection")
        check(not client.read_coils(0, 1).isError(), "the other client is still served")

        # Eight clients at once; a ninth is closed at once. (The server may
        # not have seen the last client go yet: then try again.)
        client.close()

        def eight_answered():
            others = [socket.create_connection(("127.0.0.1", runner.port)) for _ in range(8)]
            answered = 0
            for i, s in enumerate(others):
                s.settimeout(DEADLINE)
                try:
                    s.sendall(raw_frame(i, bytes([0x04, 0, 0, 0, 1])))
                    answered += len(s.recv(64)) == 11
                except OSError:
                    pass
            if answered == 8:
                with socket.create_connection(("127.0.0.1", runner.port)) as ninth:
                    check(closed_by_server(ninth), "a ninth client is closed")
            for s in others:
                s.close()
            return answered == 8

        check(wait_for(eight_answered, "eight clients answered at once"), "eight clients are answered")
        runner.stop()

        # --- Writes allowed, idle clients dropped after 1 s ---
        runner = Runner(env, folder, "--modbus-write", "--modbus-idle", "1")
        check(f"Modbus/TCP: listening on 127.0.0.1:{runner.port} (read and write)" in runner.status,
              "the runner says clients may write: " + repr(runner.status))
        client = ModbusTcpClient("127.0.0.1", port=runner.port, timeout=3)
        client.connect()
        check(not client.write_coil(8, True).isError(), "latch 9 written")
        wait_for(lambda: client.read_coils(1, 1).bits[0], "output 2 follows latch 9")
        wait_for(lambda: port_tool("show").startswith("data=2 "), "the port's data register shows output 2")
        check(exception_code(client.write_coil(0, True)) == 2, "output 1 cannot be written: illegal data address")
        check(exception_code(client.write_coils(7, [True, True])) == 2, "outputs 8-9 together: illegal data address")
        check(not client.write_registers(0, [2500, 40]).isError(), "timer presets 21-22 written")
        check(not client.write_register(4, 999).isError(), "counter preset 31 written")
        check(exception_code(client.write_register(5, 1000)) == 3, "counter preset 1000: illegal data value")
        check(client.read_holding_registers(0, 6).registers == [2500, 40, 1000, 1000, 999, 0],
              "the presets as written")
        client.close()

        with socket.create_connection(("127.0.0.1", runner.port)) as idle:
            started = time.monotonic()
            check(closed_by_server(idle), "a client that sends nothing is dropped")
            check(time.monotonic() - started < 5, "... after about the idle time")
        runner.stop()

    print(f"{len(failures)} failed" if failures else "all passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
