#!/usr/bin/env python3
"""The web monitor's bounds, measured: zendrell-run's RSS (from /proc) and
scan rate (from its SIGUSR1 statistics) before and after a client that never
reads its event stream (until the runner drops it) and a flood of 500
connections; readings alternate with quiet ones, medians are compared.

Usage: web_bounds.py ZENDRELL_RUN ZENDRELL_PORT [ROUNDS] [--control]
ZENDRELL_BOUNDS_CPU=N runs zendrell-run on core N alone.
"""
import os
import re
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

RUN, PORT_TOOL = sys.argv[1], sys.argv[2]
ROUNDS = int(sys.argv[3]) if len(sys.argv) > 3 and sys.argv[3].isdigit() else 5
# --control: the same pin changes and pauses without the silent client and
# the flood, to tell their cost from the machine's drift.
CONTROL = "--control" in sys.argv
CPU = os.environ.get("ZENDRELL_BOUNDS_CPU", "")
PROGRAM = "input 1 out 1\r\ninput 2 out 51\r\ninput 9 out 2\r\n"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        return int(re.search(r"VmRSS:\s+(\d+)", f.read()).group(1))


class Runner:
    def __init__(self, folder, env, port):
        pin = ["taskset", "-c", CPU] if CPU else []  # one core: the rate does not move with the core
        self.process = subprocess.Popen([*pin, RUN, "--port", "4662", "--http", f"127.0.0.1:{port}", "plant.cde"],
                                        cwd=folder, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                        text=True)
        self.lines = []
        self.cond = threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()
        with self.cond:
            self.cond.wait_for(lambda: any(l.startswith("Web monitor:") for l in self.lines), 10)

    def _read(self):
        for line in self.process.stderr:
            with self.cond:
                self.lines.append(line)
                self.cond.notify_all()

    def scans(self):
        with self.cond:
            n = len(self.lines)
            self.process.send_signal(signal.SIGUSR1)
            self.cond.wait_for(lambda: any(" scans," in l for l in self.lines[n:]), 10)
            line = next(l for l in self.lines[n:] if " scans," in l)
        return int(re.search(r"(\d+) scans,", line).group(1)), time.monotonic()

    def rate(self, seconds=2.0):
        s0, t0 = self.scans()
        time.sleep(seconds)
        s1, t1 = self.scans()
        return (s1 - s0) / (t1 - t0)


def server_keeps(server_port, client_port):
    with open("/proc/net/tcp") as f:
        for line in f.readlines()[1:]:
            fields = line.split()
            if (fields[1].endswith(f":{server_port:04X}") and fields[2].endswith(f":{client_port:04X}")
                    and fields[3] == "01"):
                return True
    return False


def main():
    with tempfile.TemporaryDirectory() as folder:
        runtime = os.path.join(folder, "run")
        os.mkdir(runtime, 0o700)
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime)
        with open(os.path.join(folder, "plant.cde"), "w", newline="") as f:
            f.write(PROGRAM)
        port = free_port()
        runner = Runner(folder, env, port)
        pid = runner.process.pid
        # A page that reads, as a browser does.
        reader = socket.create_connection(("127.0.0.1", port))
        reader.sendall(b"GET /events HTTP/1.1\r\nHost: x\r\n\r\n")
        threading.Thread(target=lambda: [None for _ in iter(lambda: reader.recv(65536), b"")], daemon=True).start()
        time.sleep(1)
        before_rates = [runner.rate() for _ in range(ROUNDS)]
        rss_before = rss_kib(pid)
        load_before = os.getloadavg()

        # A client that never reads, while input 1 changes ten times a second.
        silent = socket.socket()
        silent.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        silent.connect(("127.0.0.1", port))
        silent.sendall(b"GET /events HTTP/1.1\r\nHost: x\r\n\r\n")
        started = time.monotonic()
        level = 0
        while (not CONTROL and server_keeps(port, silent.getsockname()[1])
               or CONTROL and time.monotonic() - started < 15) and time.monotonic() - started < 120:
            level ^= 1
            subprocess.run([PORT_TOOL, "--port", "4662", "pins", f"15={level}", f"13={level}"], env=env, check=True)
            time.sleep(0.1)
        dropped_after = time.monotonic() - started
        silent.close()

        # A flood: 500 connections at once, half asking for the event stream.
        flood = []
        for k in range(0 if CONTROL else 500):
            s = socket.socket()
            s.setblocking(False)
            try:
                s.connect(("127.0.0.1", port))
            except BlockingIOError:
                pass
            flood.append(s)
        time.sleep(0.5)
        for k, s in enumerate(flood):
            if k % 2:
                try:
                    s.send(b"GET /events HTTP/1.1\r\nHost: x\r\n\r\n")
                except OSError:
                    pass
        time.sleep(1)
        for s in flood:
            s.close()
        time.sleep(1)
        after_rates = [runner.rate() for _ in range(ROUNDS)]
        rss_after = rss_kib(pid)
        load_after = os.getloadavg()
        runner.process.send_signal(signal.SIGINT)
        runner.process.wait(10)
        b, a = statistics.median(before_rates), statistics.median(after_rates)
        print(f"silent client dropped after {dropped_after:.1f} s")
        print(f"RSS {rss_before} KiB before, {rss_after} KiB after: {rss_after - rss_before:+d} KiB")
        print(f"scan rate, median of {ROUNDS} x 2 s: {b:.0f}/s before, {a:.0f}/s after: {100 * (a / b - 1):+.1f} %"
              f" (before {[round(r) for r in before_rates]}, after {[round(r) for r in after_rates]})")
        print(f"load average {load_before[0]:.2f} before, {load_after[0]:.2f} after")


main()
