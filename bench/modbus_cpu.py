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
connection to its first answer.

--floor measures zendrell-modbus-floor the same way after each of --rounds
(1) runs: a bare server with a blocking recv() and send() per request, the
least a read costs on this machine; the ratio of the two is printed."""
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


def connect(port, proc, name):
    deadline = time.monotonic() + 20
    while True:
        try:
            sock = socket.create_connection(("127.0.0.1", port))
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            return sock
        except OSError:
            if time.monotonic() > deadline or proc.poll() is not None:
                sys.exit(f"{name} did not listen")
            time.sleep(0.05)


def free_port():
    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    return port


def per_read(proc, sock, reads, idle_seconds):
    """The processor time of `proc` per read beyond its idle rate."""
    for t in range(200):
        read_registers(sock, t)  # warming up
    idle_rate = 0.0
    if idle_seconds:
        before, start = cpu_seconds(proc.pid), time.monotonic()
        time.sleep(idle_seconds)
        idle_rate = (cpu_seconds(proc.pid) - before) / (time.monotonic() - start)
    before, start = cpu_seconds(proc.pid), time.monotonic()
    for t in range(reads):
        read_registers(sock, t)
    wall = time.monotonic() - start
    busy = cpu_seconds(proc.pid) - before
    return (busy - idle_rate * wall) / reads, idle_rate, wall


def measure_zendrell(a):
    with tempfile.TemporaryDirectory() as work:
        runtime = os.path.join(work, "runtime")
        os.mkdir(runtime, 0o700)
        code = os.path.join(work, "program.cde")
        with open(code, "w", newline="") as f:
            for i in range(99):
                f.write(f"input {1 + i % 5} and not input {1 + (i + 1) % 5} or input {1 + (i + 2) % 5} out {1 + i % 8}\r\n")
            f.write("input 9 out 10\r\n")
        port = free_port()
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime)
        run = subprocess.Popen([a.exe, "--cycle", a.cycle, "--modbus", str(port), code], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            sock = connect(port, run, "zendrell-run")
            cost, idle_rate, wall = per_read(run, sock, a.reads, 3)
            sock.close()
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
    print(f"zendrell-run --cycle {a.cycle} --modbus, 100 rules: {a.reads} reads back to back in {wall:.2f} s")
    print(f"  processor time per read: {cost * 1e6:.1f} us (idle {idle_rate * 100:.2f}% of a core)")
    if firsts:
        firsts.sort()
        print(f"  first answer on a new connection: median {statistics.median(firsts):.3f} ms, "
              f"p90 {firsts[int(0.9 * len(firsts))]:.3f} ms, max {firsts[-1]:.3f} ms ({len(firsts)} connections)")
    return cost


def measure_floor(a):
    port = free_port()
    floor = subprocess.Popen([a.floor_exe, str(port)], stdout=subprocess.DEVNULL)
    try:
        sock = connect(port, floor, "zendrell-modbus-floor")
        cost, _, _ = per_read(floor, sock, a.reads, 0)
        sock.close()
    finally:
        floor.kill()
        floor.wait()
    print(f"zendrell-modbus-floor (blocking recv and send): processor time per read: {cost * 1e6:.1f} us")
    return cost


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--exe", default=os.path.join(HERE, "..", "build", "src", "app", "zendrell-run"))
    p.add_argument("--reads", type=int, default=20000)
    p.add_argument("--cycle", default="10")
    p.add_argument("--connections", type=int, default=200)
    p.add_argument("--floor", action="store_true")
    p.add_argument("--floor-exe", default=os.path.join(HERE, "..", "build", "bench", "zendrell-modbus-floor"))
    p.add_argument("--rounds", type=int, default=1)
    a = p.parse_args()
    ratios = []
    for _ in range(a.rounds):
        cost = measure_zendrell(a)
        if a.floor:
            ratios.append(cost / measure_floor(a))
    if ratios:
        print("zendrell-run / floor per read: " + ", ".join(f"{r:.2f}" for r in ratios)
              + f" (load average {os.getloadavg()[0]:.2f})")


if __name__ == "__main__":
    main()
