#!/usr/bin/env python3
"""zendrell-run with a Modbus/TCP I/O module as its port: pymodbus's server
(pymodbus_module.py) on a free loopback port plays the module, named for port
4660 by a port map given with --port-map.

Checks that the module's discrete inputs reach the rules and the rules' outputs
its coils; that a module switched off and on again mid-run is failing, then
served again, and first given the byte the controller holds (not what it held
before); that exception answers and late answers are failures naming their
cause and end by themselves; and that a module that takes the connection and
never answers is failing and asked again after a pause that grows.

Usage: module_end_to_end.py ZENDRELL_RUN
"""
import os
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pymodbus_module import Module  # noqa: E402

RUN = sys.argv[1]
PORT = "4660"
DEADLINE = 10.0  # seconds to wait for another process
PROGRAM = "input 1 out 1\r\ninput 2 out 2\r\n"

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for(condition, what, deadline=DEADLINE):
    end = time.monotonic() + deadline
    while time.monotonic() < end:
        if condition():
            check(True, what)
            return True
        time.sleep(0.02)
    check(False, "in time: " + what)
    return False


class Runner:
    """zendrell-run on the mapped port, its standard output (the event log)
    and standard error (the port's status lines) read line by line."""

    def __init__(self, folder, env, module_port, extra=""):
        self.name = f"127.0.0.1:{module_port} unit 1"
        ports = os.path.join(folder, "ports.conf")
        with open(ports, "w") as f:
            f.write(f"[{PORT}]\nbackend = modbus\nhost = 127.0.0.1\nport = {module_port}\n{extra}")
        self.process = subprocess.Popen([RUN, "--port", PORT, "--port-map", ports, "plant.cde"], cwd=folder, env=env,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.log = []
        self.status = []
        self.lock = threading.Lock()
        for stream, lines in ((self.process.stdout, self.log), (self.process.stderr, self.status)):
            threading.Thread(target=self._read, args=(stream, lines), daemon=True).start()

    def _read(self, stream, lines):
        for line in stream:
            with self.lock:
                lines.append(line.rstrip("\n"))

    def logged(self, text, since=0):
        with self.lock:
            return any(text in line for line in self.log[since:])

    def log_size(self):
        with self.lock:
            return len(self.log)

    def stop(self):
        self.process.send_signal(signal.SIGINT)
        try:
            code = self.process.wait(DEADLINE)
        except subprocess.TimeoutExpired:
            self.process.kill()
            code = "killed"
        check(code == 0, f"zendrell-run stops on SIGINT with exit status 0 (got {code})")


def silent_module(accepted):
    """A listener that takes each connection and never answers: the count of
    connections it was asked for grows in `accepted`."""
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)

    def serve():
        kept = []
        while True:
            try:
                connection, _ = listener.accept()
            except OSError:
                return
            kept.append(connection)
            accepted.append(time.monotonic())
    threading.Thread(target=serve, daemon=True).start()
    return listener


def main():
    with tempfile.TemporaryDirectory() as folder:
        runtime = os.path.join(folder, "run")
        os.mkdir(runtime, 0o700)
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime)
        with open(os.path.join(folder, "plant.cde"), "w", newline="") as f:
            f.write(PROGRAM)

        module = Module(free_port())
        module.start()
        runner = Runner(folder, env, module.port)
        name = runner.name
        wait_for(lambda: any(f"Modbus/TCP module {name}, inputs discrete 0, outputs coils 0" in s
                             for s in runner.status), "the status line names the module")

        # --- Inputs at the module reach the rules; the rules' outputs its coils ---
        module.set_input(0, True)
        wait_for(lambda: module.coil_bits() == [True] + [False] * 7, "discrete input 0 -> coil 0 (input 1 out 1)")
        module.set_input(1, True)
        wait_for(lambda: module.coil_bits()[:2] == [True, True], "discrete input 1 -> coil 1 (input 2 out 2)")
        module.set_input(0, False)
        wait_for(lambda: module.coil_bits()[:2] == [False, True], "discrete input 0 off -> coil 0 off")
        module.set_input(0, True)
        wait_for(lambda: module.coil_bits()[:2] == [True, True], "both on again")
        check(not runner.logged("failing"), "no failure while the module answers")

        # --- The module switched off and on again mid-run ---
        since = runner.log_size()
        module.stop()
        # Closed while idle, or met by a request on its way ("connection lost: ...").
        wait_for(lambda: runner.logged(f"Port {PORT} failing: {name}: connection ", since),
                 "the lost module is failing: connection closed by the module")
        wait_for(lambda: runner.logged(f"Port {PORT} failing: {name}: cannot connect: Connection refused", since),
                 "and then: cannot connect: Connection refused")
        # Meanwhile the module comes back with coils of its own, and input 2 off.
        with module.changed:
            module.coils.setValues(0, [1] * 8)
            module.writes.clear()
        module.set_input(1, False)
        time.sleep(0.3)  # several attempts refused
        back = runner.log_size()
        module.start()
        wait_for(lambda: runner.logged(f"Port {PORT} works again", back), "served again once the module is back")
        with module.changed:
            first = module.writes[0] if module.writes else None
        check(first is not None and first[1:] == (0, [1, 1, 0, 0, 0, 0, 0, 0]),
              f"its first write after the return is the byte the controller held: {first}")
        wait_for(lambda: module.coil_bits() == [True] + [False] * 7, "then its input 2 off is seen: coil 1 off")

        # --- Exception answers ---
        since = runner.log_size()
        module.refusing = True
        wait_for(lambda: runner.logged(
            f"Port {PORT} failing: {name}: reading discrete inputs 0-4: exception 2 (illegal data address)", since),
            "a module that refuses is failing with its exception")
        module.refusing = False
        wait_for(lambda: runner.logged(f"Port {PORT} works again", since), "and works again by itself")

        # --- A module that answers too late ---
        since = runner.log_size()
        module.delay = 0.4
        wait_for(lambda: runner.logged(f"Port {PORT} failing: {name}: no answer in 200 ms", since),
                 "a module slower than the timeout is failing: no answer in 200 ms")
        time.sleep(1.0)
        check(not runner.logged(f"Port {PORT} works again", since), "and stays failing while it is slow")
        module.delay = 0.0
        wait_for(lambda: runner.logged(f"Port {PORT} works again", since), "and works again once it is quick")
        module.set_input(0, False)
        wait_for(lambda: module.coil_bits() == [False] * 8, "inputs and outputs go on through it")
        runner.stop()
        module.stop()

        # --- A module that takes the connection and never answers ---
        accepted = []
        listener = silent_module(accepted)
        silent = Runner(folder, env, listener.getsockname()[1])
        wait_for(lambda: silent.logged(f"Port {PORT} failing: {silent.name}: no answer in 200 ms"),
                 "a module that never answers is failing: no answer in 200 ms")
        wait_for(lambda: len(accepted) >= 5, "it is asked again and again", deadline=15)
        gaps = [b - a for a, b in zip(accepted, accepted[1:])]
        check(len(gaps) >= 4 and gaps[3] > gaps[0] + 0.15, f"after pauses that grow: {[round(g, 2) for g in gaps]}")
        silent.stop()
        listener.close()

    if failures:
        print(f"{len(failures)} check(s) failed", flush=True)
        sys.exit(1)
    print("all checks passed", flush=True)


if __name__ == "__main__":
    main()
