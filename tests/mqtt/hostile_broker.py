#!/usr/bin/env python3
"""zendrell-run's MQTT client against a hostile broker: a small one of our own
that speaks enough MQTT 3.1.1 to be connected to, then sends what a real
broker never would.

  big       one 200 MB message to a write topic
  qos2      QoS 2 messages never released (no PUBREL), over many connections
  unacked   "homeassistant/status online" again and again, nothing acknowledged

zendrell-run runs examples/motor.prg on a simulated port (a private
XDG_RUNTIME_DIR) with --mqtt-write; its resident size (peak and now, from
/proc) and its longest scan (SIGUSR1's statistics) must stay bounded, and the
scan must go on: input 1 starts the motor at the end.

Usage: hostile_broker.py ZENDRELL_RUN ZENDRELL_PORT EXAMPLES_DIR
"""
import os
import re
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

RUN, PORT_TOOL, EXAMPLES = (os.path.abspath(a) for a in sys.argv[1:4])
DEADLINE = 15.0
NODE = "shed"
# Bounds: what the runner may grow by while attacked, and its longest scan.
# libmosquitto allocates a packet's buffer at the length announced (200 MB,
# untouched but for what is read); AddressSanitizer's shadow of it is an
# eighth of that, resident.
SANITIZED = any(name in subprocess.run(["ldd", RUN], capture_output=True, text=True).stdout
                for name in ("libasan", "libubsan"))
MAX_GROWTH_KIB = (48 if SANITIZED else 16) * 1024
MAX_SCAN_MS = 200
# What may stay once the attack is over.
MAX_KEPT_KIB = 4 * 1024

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)
    return condition


def wait_for(condition, what, deadline=DEADLINE):
    end = time.monotonic() + deadline
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.05)
    return check(False, "in time: " + what)


def memory_kib(pid):
    """(resident now, peak resident) in KiB."""
    values = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key, _, rest = line.partition(":")
            if key in ("VmRSS", "VmHWM"):
                values[key] = int(rest.split()[0])
    return values.get("VmRSS", 0), values.get("VmHWM", 0)


def remaining_length(n):
    out = bytearray()
    while True:
        byte, n = n % 128, n // 128
        out.append(byte | (0x80 if n else 0))
        if not n:
            return bytes(out)


def mqtt_string(text):
    data = text.encode()
    return struct.pack(">H", len(data)) + data


def publish_packet(topic, payload, qos=0, mid=1):
    body = mqtt_string(topic) + (struct.pack(">H", mid) if qos else b"") + payload
    return bytes([0x30 | qos << 1]) + remaining_length(len(body)) + body


class Connection:
    """One client's connection: packets read whole, the usual ones answered."""

    def __init__(self, sock):
        self.sock = sock
        self.sock.settimeout(DEADLINE)
        self.buffer = b""
        self.subscribed = []

    def read(self, n):
        while len(self.buffer) < n:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise ConnectionError("closed")
            self.buffer += chunk
        data, self.buffer = self.buffer[:n], self.buffer[n:]
        return data

    def packet(self):
        header = self.read(1)[0]
        length, shift = 0, 0
        while True:
            byte = self.read(1)[0]
            length |= (byte & 0x7F) << shift
            shift += 7
            if not byte & 0x80:
                break
        return header, self.read(length)

    def handshake(self):
        """CONNECT answered, every SUBSCRIBE granted at the QoS asked for."""
        header, _ = self.packet()
        if header >> 4 != 1:
            raise ConnectionError("no CONNECT")
        self.sock.sendall(bytes([0x20, 2, 0, 0]))
        while len(self.subscribed) < 2:
            self.answer(*self.packet())

    def answer(self, header, body):
        kind = header >> 4
        if kind == 8:  # SUBSCRIBE
            mid, rest, granted = body[:2], body[2:], []
            while rest:
                (size,) = struct.unpack(">H", rest[:2])
                self.subscribed.append(rest[2:2 + size].decode())
                granted.append(rest[2 + size])
                rest = rest[3 + size:]
            self.sock.sendall(bytes([0x90, 2 + len(granted)]) + mid + bytes(granted))
        elif kind == 12:  # PINGREQ
            self.sock.sendall(bytes([0xD0, 0]))

    def drain(self, seconds, ack=True):
        """Reads for a while: PUBACKs for the client's QoS 1 messages unless
        told not to."""
        end = time.monotonic() + seconds
        self.sock.settimeout(min(seconds, 0.05))
        try:
            while time.monotonic() < end:
                try:
                    header, body = self.packet()
                except socket.timeout:
                    continue
                if header >> 4 == 3 and (header >> 1) & 3 and ack:
                    (size,) = struct.unpack(">H", body[:2])
                    self.sock.sendall(bytes([0x40, 2]) + body[2 + size:4 + size])
                else:
                    self.answer(header, body)
        finally:
            self.sock.settimeout(DEADLINE)


class Runner:
    def __init__(self, env, folder, port):
        env = dict(env)
        # AddressSanitizer keeps freed memory aside: in a sanitized build that
        # would be counted as growth.
        env["ASAN_OPTIONS"] = ":".join(o for o in (env.get("ASAN_OPTIONS", ""), "quarantine_size_mb=0",
                                                   "thread_local_quarantine_size_kb=0") if o)
        self.process = subprocess.Popen(
            [RUN, "--port", "4660", "--mqtt", f"127.0.0.1:{port}", "--mqtt-node", NODE, "--mqtt-write", "motor.prg"],
            cwd=folder, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        self.lines = []
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()

    def read(self):
        for line in self.process.stderr:
            self.lines.append(line.rstrip("\n"))

    def longest_scan_ms(self):
        seen = len(self.lines)
        self.process.send_signal(signal.SIGUSR1)
        found = []

        def statistics():
            found[:] = [l for l in self.lines[seen:] if " scans, scan time " in l]
            return bool(found)
        if not wait_for(statistics, "the scan statistics"):
            return float("inf")
        value, unit = re.search(r"max ([0-9.]+) (ns|µs|ms|s)", found[0]).groups()
        return float(value) * {"ns": 1e-6, "µs": 1e-3, "ms": 1.0, "s": 1000.0}[unit]

    def stop(self):
        self.process.send_signal(signal.SIGINT)
        try:
            code = self.process.wait(DEADLINE)
        except subprocess.TimeoutExpired:
            self.process.kill()
            code = "killed"
        self.reader.join(DEADLINE)
        return code


def attack(folder, env, pins, name, run_attack):
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(4)
    listener.settimeout(DEADLINE)
    runner = Runner(env, folder, listener.getsockname()[1])
    runner.pins = pins

    def accept():
        sock, _ = listener.accept()
        connection = Connection(sock)
        connection.handshake()
        return connection

    try:
        first = accept()
        first.drain(0.5)
        before, _ = memory_kib(runner.process.pid)
        started = time.monotonic()
        try:
            detail = run_attack(first, accept, runner)
        except OSError as e:
            detail = f"the attack ended early: {e}"
            check(False, f"{name}: {detail}")
        seconds = time.monotonic() - started
        now, peak = memory_kib(runner.process.pid)
        longest = runner.longest_scan_ms()
        print(f"     {name}: {detail}; {seconds:.1f} s; resident {before} KiB before, {now} KiB after, peak "
              f"{peak} KiB; longest scan {longest:.2f} ms", flush=True)
        check(peak - before < MAX_GROWTH_KIB, f"{name}: the peak resident size grows by less than "
              f"{MAX_GROWTH_KIB // 1024} MiB ({peak - before} KiB)")
        check(longest < MAX_SCAN_MS, f"{name}: the longest scan stays under {MAX_SCAN_MS} ms ({longest:.2f} ms)")
        check(now - before < MAX_KEPT_KIB, f"{name}: what is kept afterwards is less than {MAX_KEPT_KIB // 1024} MiB "
              f"({now - before} KiB)")
        pins("15=1")
        wait_for(lambda: pins().startswith("data=1 "), f"{name}: the scan goes on, input 1 starts the motor")
        pins("15=0", "13=1")
        wait_for(lambda: pins().startswith("data=2 "), f"{name}: input 2 stops it")
        pins("13=0")
    finally:
        check(runner.stop() == 0, f"{name}: zendrell-run stops on SIGINT")
        listener.close()
    return runner


def big(first, accept, runner):
    """200 MB to a write topic, sent as fast as the client takes it."""
    size = 200 * 1000 * 1000
    topic = f"zendrell/{NODE}/latch/9/set"
    body_length = 2 + len(topic) + size
    sent = 0
    try:
        first.sock.sendall(bytes([0x30]) + remaining_length(body_length) + mqtt_string(topic))
        chunk = b"1" * (1 << 20)
        while sent < size:
            sent += first.sock.send(chunk[:min(len(chunk), size - sent)])
    except OSError:
        pass
    left = wait_for(lambda: any("larger than 64 KiB" in l for l in runner.lines), "the client says why it left")
    line = next((l for l in runner.lines if "larger than" in l), "")
    check(line.startswith("MQTT: cannot reach 127.0.0.1:") and "(the broker sent a packet larger than 64 KiB)" in line,
          "the oversized packet is reported: " + line)
    if left:
        again = accept()
        again.drain(0.5)
    return f"{sent // 1000} kB of 200,000 kB taken before the client left"


def qos2(first, accept, runner):
    """On each connection, QoS 2 messages that are never released; then the
    connection is closed and the next one gets the same."""
    connections = 0
    sent = 0
    connection = first
    batch = b"".join(publish_packet(f"zendrell/{NODE}/latch/10/set", b"ON" + b" " * 5000, qos=2, mid=m)
                     for m in range(1, 1001))
    for connections in range(1, 9):
        offered = 0
        try:
            while offered < len(batch):
                offered += connection.sock.send(batch[offered:offered + 65536])
        except OSError:
            pass
        sent += offered
        # What the client takes of it before the connection goes.
        time.sleep(0.3)
        connection.sock.close()
        connection = accept()
    connection.drain(0.5)
    check(any("(the broker sent a QoS 2 message, above the QoS 1 subscribed)" in l for l in runner.lines),
          "a QoS 2 message ends the connection: " + repr(runner.lines[-2:]))
    return f"{connections} connections, {sent // 1000} kB of QoS 2 messages offered"


def unacked(first, accept, runner):
    """Home Assistant's "online" every 5 ms for 5 s: the discovery each time,
    and not one of its QoS 1 messages acknowledged; input 3 changing
    meanwhile (its QoS 0 messages are no acknowledgements)."""
    status = publish_packet("homeassistant/status", b"online")
    end = time.monotonic() + 5
    requests = 0
    while time.monotonic() < end:
        first.sock.sendall(status)
        requests += 1
        first.drain(0.005, ack=False)
        if requests % 10 == 0:
            runner.pins(f"12={requests // 10 % 2}")
    return f"{requests} requests for the discovery, nothing acknowledged"


def main():
    with tempfile.TemporaryDirectory() as folder:
        runtime = os.path.join(folder, "run")
        os.mkdir(runtime, 0o700)
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime)
        for name in ("motor.prg", "motor.cde"):
            shutil.copy(os.path.join(EXAMPLES, name), folder)

        def pins(*levels):
            return subprocess.run([PORT_TOOL, "--port", "4660", *(("pins", *levels) if levels else ("show",))],
                                  env=env, check=True, capture_output=True, text=True).stdout
        pins("15=0", "13=0", "12=0", "10=0", "11=0")
        for name, run_attack in (("big", big), ("qos2", qos2), ("unacked", unacked)):
            attack(folder, env, pins, name, run_attack)
    if failures:
        print(f"{len(failures)} failed", flush=True)
        return 1
    print("all passed", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
