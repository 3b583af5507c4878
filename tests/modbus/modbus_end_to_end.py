#!/usr/bin/env python3
"""zendrell-run's Modbus/TCP server against an independent client (pymodbus).

Runs zendrell-run on a small program on a simulated port (a private
XDG_RUNTIME_DIR, port address 4660) with --modbus on a free loopback port,
read-only and then with --modbus-write, and checks every table, the writes and
their refusals, a pin changed with zendrell-port, a malformed request, an idle
client and the limit of eight clients (the least recently active makes way);
a runner out of file descriptors waiting rather than spinning; that it listens exactly where asked
(IPv6 too), as the kernel's table of the runner's sockets shows; and that a
client that never reads its answers neither grows the runner's memory nor keeps
the others from being served.

Usage: modbus_end_to_end.py ZENDRELL_RUN ZENDRELL_PORT
"""
import os
import resource
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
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


def free_port(family=socket.AF_INET):
    with socket.socket(family) as s:
        s.bind(("::1" if family == socket.AF_INET6 else "127.0.0.1", 0))
        return s.getsockname()[1]


def ipv6_loopback():
    try:
        with socket.socket(socket.AF_INET6) as s:
            s.bind(("::1", 0))
        return True
    except OSError:
        return False


def listening_sockets(pid):
    """The TCP sockets the process listens on, from the kernel's tables:
    (address, port) pairs, IPv6 addresses as Python writes them."""
    inodes = set()
    for fd in os.listdir(f"/proc/{pid}/fd"):
        try:
            target = os.readlink(f"/proc/{pid}/fd/{fd}")
        except OSError:
            continue
        if target.startswith("socket:["):
            inodes.add(target[8:-1])
    found = []
    for table, family in (("tcp", socket.AF_INET), ("tcp6", socket.AF_INET6)):
        with open(f"/proc/{pid}/net/{table}") as f:
            next(f)
            for line in f:
                fields = line.split()
                local, state, inode = fields[1], fields[3], fields[9]
                if state != "0A" or inode not in inodes:  # 0A: LISTEN
                    continue
                address, port = local.split(":")
                raw = bytes.fromhex(address)
                # The kernel writes each 32-bit word in the machine's order.
                raw = b"".join(raw[i:i + 4][::-1] for i in range(0, len(raw), 4))
                found.append((socket.inet_ntop(family, raw), int(port, 16)))
    return found


def sanitized(program):
    """Whether the program was built with AddressSanitizer or UBSan."""
    libraries = subprocess.run(["ldd", program], capture_output=True, text=True).stdout
    return "libasan" in libraries or "libubsan" in libraries


def cpu_seconds(pid):
    """The CPU time the process has used, user and system."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def wait_for(condition, what):
    end = time.monotonic() + DEADLINE
    while time.monotonic() < end:
        if condition():
            return True
        # Not a busy loop: on a machine of two busy cores it would take the
        # time the server needs to see the last clients go.
        time.sleep(0.05)
    check(False, "in time: " + what)
    return False


class Runner:
    """zendrell-run with its standard error read line by line."""

    def __init__(self, env, folder, *options, host="127.0.0.1", family=socket.AF_INET, preexec_fn=None):
        self.port = free_port(family)
        where = f"[{host}]" if family == socket.AF_INET6 else host
        args = [RUN, "--port", SIMULATED_PORT, "--modbus", f"{where}:{self.port}", *options, "plant.cde"]
        self.process = subprocess.Popen(args, cwd=folder, env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE, text=True, preexec_fn=preexec_fn)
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
        sockets = listening_sockets(runner.process.pid)
        check(sockets == [("127.0.0.1", runner.port)], f"the kernel shows it listening there alone: {sockets}")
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

        # Eight clients at once, each asking in turn; a ninth is served too,
        # and the least recently active makes way. (The server may not have
        # seen the last client go yet: then try again.)
        client.close()

        def ask(s, transaction):
            s.settimeout(DEADLINE)
            try:
                s.sendall(raw_frame(transaction, bytes([0x04, 0, 0, 0, 1])))
                return len(s.recv(64)) == 11
            except OSError:
                return False

        def eight_answered():
            others = [socket.create_connection(("127.0.0.1", runner.port)) for _ in range(8)]
            answered = sum(ask(s, i) for i, s in enumerate(others))
            if answered == 8:
                with socket.create_connection(("127.0.0.1", runner.port)) as ninth:
                    check(ask(ninth, 9), "a ninth client is served")
                    check(closed_by_server(others[0]), "the least recently active client made way")
                    check(all(ask(s, 10) for s in others[1:]), "the other seven are still served")
            for s in others:
                s.close()
            return answered == 8

        check(wait_for(eight_answered, "eight clients answered at once"), "eight clients are answered")
        runner.stop()

        # --- No file descriptor left: accepts wait, the runner does not spin ---
        # 16 descriptors and 12 clients: the last ones cannot be accepted.
        # (The sanitizers' runtime needs descriptors of its own to check and
        # report, and dies without: not in a sanitized build.)
        if sanitized(RUN):
            print("skip the runner out of descriptors: a sanitized build", flush=True)
        else:
            def few_descriptors():
                resource.setrlimit(resource.RLIMIT_NOFILE, (16, 16))
            runner = Runner(env, folder, "--cycle", "10", preexec_fn=few_descriptors)
            crowd = [socket.create_connection(("127.0.0.1", runner.port)) for _ in range(12)]
            time.sleep(0.5)
            used = cpu_seconds(runner.process.pid)
            time.sleep(2)
            used = cpu_seconds(runner.process.pid) - used
            print(f"     12 clients, 16 descriptors: {used:.2f} s of CPU in 2 s", flush=True)
            check(used < 0.5, f"the runner waits for descriptors rather than spinning ({used:.2f} s of CPU in 2 s)")
            for s in crowd:
                s.close()
            late = ModbusTcpClient("127.0.0.1", port=runner.port, timeout=3)
            check(wait_for(lambda: late.connect() and not late.read_coils(0, 1).isError(), "a client served again"),
                  "once descriptors are free, a client is served again")
            late.close()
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

        # --- Exactly where asked, IPv6 too ---
        if ipv6_loopback():
            for host in ("::1", "::"):
                runner = Runner(env, folder, host=host, family=socket.AF_INET6)
                check(f"Modbus/TCP: listening on [{host}]:{runner.port} (read-only)" in runner.status,
                      f"the runner says it listens on [{host}]:{runner.port}: {runner.status!r}")
                sockets = listening_sockets(runner.process.pid)
                check(sockets == [(host, runner.port)],
                      f"the kernel shows it listening on [{host}]:{runner.port} alone: {sockets}")
                client = ModbusTcpClient("::1", port=runner.port, timeout=3)
                check(client.connect() and not client.read_coils(0, 1).isError(), f"a client of [{host}] is answered")
                client.close()
                runner.stop()
        else:
            print("skip IPv6: this machine has no IPv6 loopback", flush=True)

        # --- A client that sends requests and never reads the answers ---
        # AddressSanitizer keeps freed memory aside (256 MiB by default) to
        # catch its use: in a sanitized build that would be counted as growth.
        unquarantined = dict(env)
        unquarantined["ASAN_OPTIONS"] = ":".join(
            o for o in (env.get("ASAN_OPTIONS", ""), "quarantine_size_mb=0", "thread_local_quarantine_size_kb=0") if o)
        runner = Runner(unquarantined, folder)
        pid = runner.process.pid
        client = ModbusTcpClient("127.0.0.1", port=runner.port, timeout=3)
        client.connect()
        client.read_input_registers(0, 8)
        before = resident_kib(pid)
        # Its receive buffer small, so that the answers back up at once.
        flood = socket.socket()
        flood.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        flood.connect(("127.0.0.1", runner.port))
        flood.settimeout(0.2)
        batch = b"".join(raw_frame(t, bytes([0x04, 0, 0, 0, 8])) for t in range(1000))
        sent, pending = 0, batch
        flooding = True

        def send_requests():
            # Whole frames, in order, however the sends cut them.
            nonlocal sent, pending
            while flooding:
                try:
                    n = flood.send(pending)
                except socket.timeout:
                    continue
                except OSError:
                    return
                sent += n
                pending = pending[n:] or batch

        sender = threading.Thread(target=send_requests)
        sender.start()
        served, peak = 0, before
        end = time.monotonic() + 15
        while time.monotonic() < end:
            served += not client.read_input_registers(0, 8).isError()
            peak = max(peak, resident_kib(pid))
        flooding = False
        sender.join()
        print(f"     sent {sent // 1024} KiB of requests unread; resident size {before} KiB, at most {peak} KiB",
              flush=True)
        check(sent > 64 * 1024, "the requests were sent")
        check(peak - before < 1024, f"the resident size stays within 1 MiB of where it was (grew {peak - before} KiB)")
        check(served > 100, f"the other client is served meanwhile ({served} answers)")
        # Stuck for 10 s: dropped. Its sends fail once the server has closed.
        stuck_from = time.monotonic()
        dropped = False
        while not dropped and time.monotonic() - stuck_from < 30:
            try:
                n = flood.send(pending)
                pending = pending[n:] or batch
            except socket.timeout:
                pass
            except OSError:
                dropped = True
        check(dropped, "a client whose answers do not move is dropped")
        flood.close()
        check(not client.read_input_registers(0, 8).isError(), "the other client is still served")
        client.close()
        runner.stop()

    print(f"{len(failures)} failed" if failures else "all passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
