#!/usr/bin/env python3
"""How soon a Modbus/TCP module's coil follows its input through zendrell-run:
pymodbus's server (tests/modbus/pymodbus_module.py) on loopback plays the
module, zendrell-run runs "input 1 out 1" on it. Each sample sets discrete
input 0 at the module and times the write of coil 0 the module receives; the
inputs change at a random phase of the poll. Prints p50, p99 and the largest
for each poll period.

Usage: module_response.py ZENDRELL_RUN [SAMPLES [POLL_MS ...]]
       (defaults: 300 samples, poll periods 10 and 2 ms)
"""
import os
import random
import signal
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "modbus"))
from pymodbus_module import Module  # noqa: E402


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def percentile(sorted_values, p):
    return sorted_values[min(len(sorted_values) - 1, int(p / 100 * len(sorted_values)))]


def measure(run, samples, poll_ms):
    module = Module(free_port())
    module.start()
    with tempfile.TemporaryDirectory() as folder:
        ports = os.path.join(folder, "ports.conf")
        with open(ports, "w") as f:
            f.write(f"[4660]\nbackend = modbus\nhost = 127.0.0.1\nport = {module.port}\npoll-ms = {poll_ms}\n")
        with open(os.path.join(folder, "plant.cde"), "w", newline="") as f:
            f.write("input 1 out 1\r\n")
        runtime = os.path.join(folder, "run")
        os.mkdir(runtime, 0o700)
        process = subprocess.Popen([run, "--port", "4660", "--port-map", ports, "plant.cde"], cwd=folder,
                                   env=dict(os.environ, XDG_RUNTIME_DIR=runtime),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            times = []
            on = False
            # The first write (the controller's byte at the start) comes first.
            with module.changed:
                module.changed.wait_for(lambda: module.writes, 10)
            for _ in range(samples + 5):
                time.sleep(random.uniform(0.002, 0.002 + 2 * poll_ms / 1000))
                on = not on
                with module.changed:
                    module.writes.clear()
                set_at = module.set_input_timed(0, on)
                with module.changed:
                    if not module.changed.wait_for(lambda: any(w[2][0] == on for w in module.writes), 5):
                        raise SystemExit("no coil write within 5 s")
                    written = next(w[0] for w in module.writes if w[2][0] == on)
                times.append((written - set_at) * 1000)
            times = sorted(times[5:])  # the first few while the run settles
        finally:
            process.send_signal(signal.SIGINT)
            process.wait(10)
            module.stop()
    return times


def main():
    run = sys.argv[1]
    samples = int(sys.argv[2]) if len(sys.argv) > 2 else 300
    periods = [int(p) for p in sys.argv[3:]] or [10, 2]
    print(f"input set at the module -> coil written at the module, {samples} samples each")
    for poll_ms in periods:
        t = measure(run, samples, poll_ms)
        print(f"poll-ms {poll_ms:3}: p50 {percentile(t, 50):6.2f} ms   p99 {percentile(t, 99):6.2f} ms   "
              f"largest {t[-1]:6.2f} ms")


if __name__ == "__main__":
    main()
