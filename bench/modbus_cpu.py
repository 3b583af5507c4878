#!/usr/bin/env python3
"""The Modbus/TCP server's processor time per read, from outside.

    bench/modbus_cpu.py [--exe PATH] [--reads N] [--cycle MS] [--connections N]

Starts zendrell-run --cycle MS (10) on the 100-rule program of
bench/callgrind.sh with its server on a free loopback port, in a private
XDG_RUNTIME_DIR. It measures the process's processor time (user and system,
/proc/PID/stat) while idle, then while one client sends N (20000) reads of the
eight input registers back to back, each after the answer to the one before;
the time beyond the idle rate, divided by N, is the cost of a read. Last, N
(200) new connections each send one read: the time from the start of the
connection to its first answer."""
import argparse
import os
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def read_registers(sock, transaction):
    sock.sendall(struct.pack(">HHHBBHH", transaction & 0xFFFF, 0, 6, 1, 4, 0, 8))
    answer = b""
    while len(answer) < 25:
        chunk = sock.recv(25 - len(answer))
        if not chunk:
            sys.exit("the server closed the connection")
        answer += chunk
    if answer[7] != 4 or answer[8] != 16:
        sys.exit(f"bad answer {answer.hex()}")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--exe", default=os.path.join(HERE, "..", "build", "src", "app", "zendrell-run"))
    p.add_argument("--reads", type=int, default=20000)
    p.add_argument("--cycle", default="10")
    p.add_argument("--connections", type=int, default=200)
    a = p.parse_args()

    with tempfile.TemporaryDirectory() as work:
        runtime = os.path.join(work, "runtime")
        os.mkdir(runtime, 0o700)
        code = os.path.join(work, "program.cde")
        with open(code, "w", newline="") as f:
            for i in range(99):
                f.write(f"input {1 + i % 5} and not input {1 + (i + 1) % 5} or input {1 + (i + 2) % 5} out {1 + i % 8}\r\n")
            f.write("input 9 out 10\r\n")
        probe = socket.socket()
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]
        probe.close()
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime)
        run = subprocess.Popen([a.exe, "--cycle", a.cycle, "--modbus", str(port), code], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            deadline = time.monotonic() + 20
            while True:
                try:
                    sock = socket.create_connection(("127.0.0.1", port))
                    break
                except OSError:
                    if time.monotonic() > deadline or run.poll() is not None:
                        sys.exit("zendrell-run did not listen")
                    time.sleep(0.05)
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            for t in range(200):
                read_registers(sock, t)  # warming up
            before, start = cpu_seconds(run.pid), time.monotonic()
            time.sleep(3)
            idle_rate = (cpu_seconds(run.pid) - before) / (time.monotonic() - start)

            before, start = cpu_seconds(run.pid), time.monotonic()
            for t in range(a.reads):
                read_registers(sock, t)
            wall = time.monotonic() - start
            busy = cpu_seconds(run.pid) - before
            sock.close()
            per_read = (busy - idle_rate * wall) / a.reads

            firsts = []
            for t in range(a.connections):
                begin = time.perf_counter()
                s = socket.create_connection(("127.0.0.1", port))
                s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
                read_registers(s, t)
                firsts.append((time.perf_counter() - begin) * 1000)
                s.close()
                time.sleep(0.002)
        finally:
            run.terminate()
            run.wait()
    firsts.sort()
    print(f"zendrell-run --cycle {a.cycle} --modbus, 100 rules: {a.reads} reads back to back in {wall:.2f} s")
    print(f"  processor time per read: {per_read * 1e6:.1f} us (idle {idle_rate * 100:.2f}% of a core)")
    print(f"  first answer on a new connection: median {statistics.median(firsts):.3f} ms, "
          f"p90 {firsts[int(0.9 * len(firsts))]:.3f} ms, max {firsts[-1]:.3f} ms ({len(firsts)} connections)")


if __name__ == "__main__":
    main()
