#!/usr/bin/env python3
"""zendrell-run's MQTT client against Debian's broker (mosquitto) and its
clients (mosquitto_sub, mosquitto_pub).

Each broker is started here on a free loopback port with its own
configuration in a temporary folder, and stopped at the end. zendrell-run runs
examples/alarm.prg (its labels name the entities) on a simulated port (a
private XDG_RUNTIME_DIR) that zendrell-port or this script drives.

Usage: mqtt_end_to_end.py ZENDRELL_RUN ZENDRELL_PORT EXAMPLES_DIR [functions|flood [ZENDRELL|none]]
"""
import getpass
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

RUN, PORT_TOOL, EXAMPLES = (os.path.abspath(a) for a in sys.argv[1:4])
PART = sys.argv[4] if len(sys.argv) > 4 else "functions"
WINDOW = os.path.abspath(sys.argv[5]) if len(sys.argv) > 5 and sys.argv[5] != "none" else None
BROKER = "/usr/sbin/mosquitto"
DEADLINE = 15.0  # seconds to wait for another process (a loaded machine, the sanitizers)
# The retained topics of a node: state, 40 inputs, 33 outputs, 4 counts, 9
# presets, the port and its attributes.
RETAINED = 1 + 40 + 33 + 4 + 9 + 2

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)
    return condition


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for(condition, what, deadline=DEADLINE):
    end = time.monotonic() + deadline
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.05)
    return check(False, "in time: " + what)


class Broker:
    """mosquitto on a loopback port with the given configuration lines."""

    def __init__(self, folder, *lines, port=None):
        self.port = port or free_port()
        self.folder = folder
        self.conf = os.path.join(folder, f"mosquitto-{self.port}.conf")
        with open(self.conf, "w") as f:
            # Run as root, the broker would become the user "mosquitto",
            # who cannot read this folder.
            f.write(f"listener {self.port} 127.0.0.1\npersistence false\nuser {getpass.getuser()}\n")
            f.write("".join(line + "\n" for line in lines))
        self.start()

    def start(self):
        self.log = open(self.conf + ".log", "a")
        self.process = subprocess.Popen([BROKER, "-c", self.conf], stdout=self.log, stderr=subprocess.STDOUT)

        def listening():
            try:
                with socket.create_connection(("127.0.0.1", self.port), timeout=1):
                    return True
            except OSError:
                return False
        wait_for(listening, f"the broker listens on {self.port}")

    def stop(self, sig=signal.SIGTERM):
        if self.process.poll() is None:
            self.process.send_signal(sig)
            self.process.wait(DEADLINE)
        self.log.close()


class Runner:
    """zendrell-run with --mqtt, its standard error read by a thread."""

    def __init__(self, env, folder, broker, *options, port="4660", target=None, expect="MQTT: ", program="alarm.prg"):
        where = target or f"127.0.0.1:{broker.port}"
        args = [RUN, "--port", port, "--mqtt", where, *options, program]
        self.process = subprocess.Popen(args, cwd=folder, env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE, text=True)
        self.lines = []
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()
        if expect:
            self.wait_line(expect)

    def read(self):
        for line in self.process.stderr:
            self.lines.append(line.rstrip("\n"))

    def wait_line(self, start, after=0):
        found = []

        def seen():
            found[:] = [l for l in self.lines[after:] if l.startswith(start)]
            return bool(found)
        wait_for(seen, f"zendrell-run says '{start}...': {self.lines[-6:]}")
        return found[0] if found else ""

    def stop(self, sig=signal.SIGINT):
        self.process.send_signal(sig)
        try:
            code = self.process.wait(DEADLINE)
        except subprocess.TimeoutExpired:
            self.process.kill()
            code = "killed"
        self.reader.join(DEADLINE)
        return code


class Subscriber:
    """mosquitto_sub on a topic filter; messages kept with their arrival times
    (wall clock), stamped by mosquitto_sub itself: a reader thread here stamps
    lines late and in bunches while the main thread is busy."""

    def __init__(self, broker, topic, *options):
        self.process = subprocess.Popen(
            ["mosquitto_sub", "-p", str(broker.port), "-h", "127.0.0.1", "-F", "%U %t %p", "-t", topic, *options],
            stdout=subprocess.PIPE, text=True)
        self.messages = []
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()

    def read(self):
        for line in self.process.stdout:
            stamp, topic, payload = line.rstrip("\n").split(" ", 2)
            self.messages.append((float(stamp), topic, payload))

    def values(self, topic):
        return [p for _, t, p in self.messages if t == topic]

    def last(self, topic):
        v = self.values(topic)
        return v[-1] if v else None

    def stop(self):
        self.process.terminate()
        self.process.wait(DEADLINE)
        self.reader.join(DEADLINE)


def retained(broker, topic, count, *options):
    """What a subscriber that comes late gets: the retained messages."""
    out = subprocess.run(["mosquitto_sub", "-p", str(broker.port), "-h", "127.0.0.1", "-v", "-t", topic,
                          "-C", str(count), "-W", str(int(DEADLINE)), *options],
                         capture_output=True, text=True)
    messages = {}
    for line in out.stdout.splitlines():
        t, _, p = line.partition(" ")
        messages[t] = p
    return messages


def publish(broker, topic, payload, *options):
    subprocess.run(["mosquitto_pub", "-p", str(broker.port), "-h", "127.0.0.1", "-t", topic, "-m", payload,
                    *options], check=True, timeout=DEADLINE)


def set_up(folder):
    runtime = os.path.join(folder, "run")
    os.mkdir(runtime, 0o700)
    env = dict(os.environ, XDG_RUNTIME_DIR=runtime)
    env.pop("ZENDRELL_MQTT_PASSWORD", None)
    for name in ("alarm.prg", "alarm.cde", "alarm.wav", "motor.prg", "motor.cde"):
        shutil.copy(os.path.join(EXAMPLES, name), folder)

    def pins(*levels, port="4660"):
        return subprocess.run([PORT_TOOL, "--port", port, *(("pins", *levels) if levels else ("show",))], env=env,
                              check=True, capture_output=True, text=True).stdout
    pins("15=0", "13=0", "12=0", "10=0", "11=0")
    pins("15=0", "13=0", "12=0", "10=0", "11=0", port="4661")
    return env, pins


def functions(folder):
    env, pins = set_up(folder)
    broker = Broker(folder, "allow_anonymous true")

    # --- States on change, retained, discovery ---
    live = Subscriber(broker, "zendrell/#")
    runner = Runner(env, folder, broker, "--mqtt-node", "hall")
    check(f"MQTT: connected to 127.0.0.1:{broker.port} as zendrell/hall/ (read-only)" in runner.lines,
          f"zendrell-run says it is connected: {runner.lines}")
    wait_for(lambda: live.last("zendrell/hall/output/1") == "OFF", "the first states arrive")
    pins("15=1")
    wait_for(lambda: live.last("zendrell/hall/output/1") == "ON", "input 1 on: output 1 on")
    check(live.last("zendrell/hall/input/1") == "ON", "input 1 published ON")
    time.sleep(0.5)
    check(live.values("zendrell/hall/input/1") == ["OFF", "ON"] and live.values("zendrell/hall/output/1") ==
          ["OFF", "ON"], "on change only, never once per scan: " + repr(live.values("zendrell/hall/input/1")))
    live.stop()

    late = retained(broker, "zendrell/hall/#", RETAINED)
    check(len(late) == RETAINED and late.get("zendrell/hall/state") == "online"
          and late.get("zendrell/hall/input/1") == "ON" and late.get("zendrell/hall/count/31") == "0"
          and late.get("zendrell/hall/port", "").startswith("Port 4660 (0x1234): simulated port"),
          f"a late subscriber gets every state retained ({len(late)} topics)")

    configs = retained(broker, "homeassistant/#", 50)
    parsed = {t: json.loads(p) for t, p in configs.items() if p}
    required = {"binary_sensor": {"state_topic"}, "switch": {"command_topic"}, "sensor": {"state_topic"}}
    well_formed = all(
        required[t.split("/")[1]] <= c.keys() and {"name", "unique_id", "device", "availability_topic"} <= c.keys()
        and c["device"]["identifiers"] == ["zendrell_hall"] for t, c in parsed.items())
    check(len(parsed) == 50 and well_formed, f"discovery: 50 configurations with the keys Home Assistant needs "
          f"({len(parsed)})")
    door = parsed.get("homeassistant/binary_sensor/zendrell_hall/input_2/config", {})
    check(door.get("name") == "Door contact" and door.get("state_topic") == "zendrell/hall/input/2",
          f"the label names the entity: {door.get('name')}")
    check(parsed.get("homeassistant/binary_sensor/zendrell_hall/input_3/config", {}).get("name") == "Input 3",
          "an input without a label is named by its number")
    check(parsed.get("homeassistant/sensor/zendrell_hall/count_31/config", {}).get("state_topic")
          == "zendrell/hall/count/31", "a sensor for each count")
    check("homeassistant/switch/zendrell_hall/latch_12/config" not in parsed, "no switches without --mqtt-write")
    check(not any(t.startswith("homeassistant/number/") for t in parsed), "no numbers without --mqtt-write")
    check(all(c.get("default_entity_id") == t.split("/")[1] + "." + c["unique_id"] and c.get("object_id") ==
              c["unique_id"] for t, c in parsed.items()),
          "every entity names its id as Home Assistant 2025.10 and later read it, and as older ones did")
    check(all(c.get("origin") == {"name": "Zendrell", "sw_version": c["device"]["sw_version"]} and
              c["device"]["sw_version"] for c in parsed.values()), "every configuration names its publisher")
    check(all(parsed.get(f"homeassistant/sensor/zendrell_hall/count_{n}/config", {}).get("state_class")
              == "total_increasing" for n in range(31, 35)), "the counts are totals that increase")
    port_config = parsed.get("homeassistant/sensor/zendrell_hall/port/config", {})
    check(port_config.get("entity_category") == "diagnostic" and port_config.get("json_attributes_topic")
          == "zendrell/hall/port/attributes", f"the port is a diagnostic with attributes: {port_config}")
    port_line = next((l for l in runner.lines if l.startswith("Port 4660")), "")
    attributes = json.loads(late.get("zendrell/hall/port/attributes", "{}"))
    check(attributes.get("status") == port_line and "(no parallel port with this address)" in port_line,
          f"the port's whole line is its attribute: {attributes}")
    check(late.get("zendrell/hall/port") == port_line.split(" (no parallel port")[0]
          and len(late.get("zendrell/hall/port")) <= 255, "the port's state is the short line: "
          + repr(late.get("zendrell/hall/port")))
    check(late.get("zendrell/hall/preset/21") == "1000" and late.get("zendrell/hall/preset/99") == "500",
          "the presets are published")

    # --- Writes without --mqtt-write: ignored, logged once ---
    publish(broker, "zendrell/hall/latch/12/set", "ON")
    publish(broker, "zendrell/hall/latch/12/set", "ON")
    runner.wait_line("MQTT: ignored zendrell/hall/latch/12/set")
    time.sleep(0.3)
    check(sum(l.startswith("MQTT: ignored zendrell/hall/latch/12/set") for l in runner.lines) == 1,
          "an ignored write is logged once")
    check(retained(broker, "zendrell/hall/output/12", 1).get("zendrell/hall/output/12") == "OFF",
          "latch 12 is not written without --mqtt-write")

    # --- Last will on kill -9 ---
    runner.stop(signal.SIGKILL)
    wait_for(lambda: retained(broker, "zendrell/hall/state", 1).get("zendrell/hall/state") == "offline",
             "the broker's last will says offline")
    check(True, "last will: state offline after kill -9")

    # --- Writes with --mqtt-write ---
    runner = Runner(env, folder, broker, "--mqtt-node", "hall", "--mqtt-write")
    check(runner.wait_line("MQTT: connected").endswith("(read and write)"), "writes announced")
    switch = retained(broker, "homeassistant/switch/zendrell_hall/latch_12/config", 1)
    check(json.loads(switch.get("homeassistant/switch/zendrell_hall/latch_12/config", "{}")).get("command_topic")
          == "zendrell/hall/latch/12/set", "a switch for each latch with --mqtt-write")
    numbers = retained(broker, "homeassistant/number/#", 9)
    timer = json.loads(numbers.get("homeassistant/number/zendrell_hall/preset_21/config", "{}"))
    counter = json.loads(numbers.get("homeassistant/number/zendrell_hall/preset_31/config", "{}"))
    check(len(numbers) == 9 and timer.get("command_topic") == "zendrell/hall/preset/21/set"
          and timer.get("state_topic") == "zendrell/hall/preset/21"
          and (timer.get("min"), timer.get("max"), timer.get("step"), timer.get("mode")) == (0, 65535, 1, "box")
          and counter.get("max") == 999, f"a number for each preset with --mqtt-write: {len(numbers)} {timer}")
    live = Subscriber(broker, "zendrell/hall/#")
    publish(broker, "zendrell/hall/latch/12/set", "ON")
    wait_for(lambda: live.last("zendrell/hall/output/12") == "ON", "latch 12 set over MQTT")
    publish(broker, "zendrell/hall/preset/21/set", "2500")
    publish(broker, "zendrell/hall/preset/25/set", "1")
    runner.wait_line("MQTT: ignored zendrell/hall/preset/25/set")
    check(not any("preset/21" in l for l in runner.lines), "a valid preset is taken without a word")
    wait_for(lambda: live.last("zendrell/hall/preset/21") == "2500", "the preset written is published")
    # A dashboard's switch: true/false and 1/0 as well as ON/OFF.
    for payload, value in (("false", "OFF"), ("true", "ON"), ("0", "OFF"), ("1", "ON"), ("OFF", "OFF")):
        publish(broker, "zendrell/hall/latch/13/set", payload)
        wait_for(lambda: live.last("zendrell/hall/output/13") == value, f"latch 13 set by '{payload}'")
    # A refused write is answered on the error topic, each time.
    for _ in range(2):
        publish(broker, "zendrell/hall/latch/13/set", "maybe")
    maybes = lambda: [a for a in map(json.loads, live.values("zendrell/hall/error")) if a.get("payload") == "maybe"]
    wait_for(lambda: len(maybes()) == 2, "each refused write answered")
    answer = (maybes() or [{}])[-1]
    check(answer.get("topic") == "zendrell/hall/latch/13/set" and answer.get("payload") == "maybe"
          and "not 'maybe'" in answer.get("error", ""), f"the answer says what and why: {answer}")
    check(retained(broker, "zendrell/hall/error", 1, "-W", "1") == {}, "an answer is not retained")
    live.stop()

    # --- The broker restarted mid-run ---
    seen = len(runner.lines)
    broker.stop(signal.SIGKILL)
    line = runner.wait_line("MQTT: cannot reach", seen)
    check(line == f"MQTT: cannot reach 127.0.0.1:{broker.port} (connection lost), trying again in 1 s",
          "the lost broker is reported: " + line)
    time.sleep(1.5)
    check(runner.process.poll() is None, "the run goes on without the broker")
    broker.start()
    runner.wait_line("MQTT: connected", seen)
    late = retained(broker, "zendrell/hall/#", RETAINED)
    check(len(late) == RETAINED and late.get("zendrell/hall/output/12") == "ON",
          "after the restart the states are published again")
    check(runner.stop() == 0, "zendrell-run stops on SIGINT")
    check(retained(broker, "zendrell/hall/state", 1).get("zendrell/hall/state") == "offline",
          "a stopped run says offline")

    # --- A retained command is not obeyed at the start nor at a reconnect ---
    # (motor.prg: the stopped lamp, output 2, is on while latch 9 is off)
    pins("15=0", "13=0")
    publish(broker, "zendrell/shed/latch/9/set", "ON", "-r")
    errors = Subscriber(broker, "zendrell/shed/error")
    runner = Runner(env, folder, broker, "--mqtt-node", "shed", "--mqtt-write", program="motor.prg")
    line = runner.wait_line("MQTT: ignored zendrell/shed/latch/9/set")
    check(line == "MQTT: ignored zendrell/shed/latch/9/set (a retained command: a command acts once, when it is "
          "sent)", "a retained command is ignored: " + line)
    wait_for(lambda: len(errors.values("zendrell/shed/error")) == 1, "the retained command answered")
    time.sleep(0.3)
    check(pins().startswith("data=2 ") and retained(broker, "zendrell/shed/output/1", 1).get("zendrell/shed/output/1")
          == "OFF", "the motor does not start by itself: " + pins().strip())
    # The same client id taken over: the broker drops the runner, which comes back.
    seen = len(runner.lines)
    publish(broker, "kick", "x", "-i", "zendrell-shed")
    runner.wait_line("MQTT: cannot reach", seen)
    runner.wait_line("MQTT: connected", seen)
    wait_for(lambda: len(errors.values("zendrell/shed/error")) == 2, "the retained command answered again")
    time.sleep(0.3)
    check(pins().startswith("data=2 ") and sum(l.startswith("MQTT: ignored zendrell/shed/latch/9/set")
                                               for l in runner.lines) == 1,
          "nor after a reconnect, and it is said once: " + pins().strip())
    # Sent now, retained or not, a command acts once.
    publish(broker, "zendrell/shed/latch/9/set", "ON", "-r")
    wait_for(lambda: pins().startswith("data=1 "), "a command sent now starts the motor")
    publish(broker, "zendrell/shed/latch/9/set", "OFF")
    wait_for(lambda: pins().startswith("data=2 "), "and stops it")
    publish(broker, "zendrell/shed/latch/9/set", "", "-r")
    check(runner.stop() == 0, "stops")
    errors.stop()

    # --- Two controllers, two node names, one broker ---
    a = Runner(env, folder, broker, "--mqtt-node", "east")
    b = Runner(env, folder, broker, "--mqtt-node", "west", port="4661")
    pins("15=0")
    pins("15=1", port="4661")
    wait_for(lambda: retained(broker, "zendrell/east/input/1", 1).get("zendrell/east/input/1") == "OFF"
             and retained(broker, "zendrell/west/input/1", 1).get("zendrell/west/input/1") == "ON",
             "each node publishes its own controller")
    check(a.stop() == 0 and b.stop() == 0, "two controllers on one broker")

    # --- The window, with the labels of the program it loads ---
    if WINDOW:
        window = subprocess.Popen([WINDOW, "--mqtt", f"127.0.0.1:{broker.port}", "--mqtt-node", "panel", "alarm.prg"],
                                  cwd=folder, env=dict(env, QT_QPA_PLATFORM="offscreen", XDG_CONFIG_HOME=folder),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        topic = "homeassistant/binary_sensor/zendrell_panel/input_1/config"
        wait_for(lambda: retained(broker, "zendrell/panel/state", 1).get("zendrell/panel/state") == "online",
                 "the window connects")
        config = retained(broker, topic, 1).get(topic, "{}")
        check(json.loads(config).get("name") == "Key switch", "the window publishes, its labels naming the entities")
        window.kill()
        window.wait(DEADLINE)
        wait_for(lambda: retained(broker, "zendrell/panel/state", 1).get("zendrell/panel/state") == "offline",
                 "the will of the window killed")
    broker.stop()

    # --- A broker that wants a password ---
    passwords = os.path.join(folder, "passwords")
    subprocess.run(["mosquitto_passwd", "-b", "-c", passwords, "plc", "s3cret"], check=True, capture_output=True)
    os.chmod(passwords, 0o644)  # the broker reads it as whoever runs the test
    broker = Broker(folder, "allow_anonymous false", f"password_file {passwords}")
    secret = os.path.join(folder, "secret")
    with open(secret, "w") as f:
        f.write("s3cret\n")
    os.chmod(secret, 0o600)
    runner = Runner(env, folder, broker, "--mqtt-password-file", secret, target=f"plc@127.0.0.1:{broker.port}")
    check(runner.wait_line("MQTT: connected").startswith("MQTT: connected"), "the password from the file")
    check(runner.stop() == 0, "stops")
    os.chmod(secret, 0o644)
    runner = Runner(env, folder, broker, "--mqtt-password-file", secret, target=f"plc@127.0.0.1:{broker.port}",
                    expect=None)
    code = runner.stop(0) if runner.process.wait(DEADLINE) is not None else "running"
    check(code == 2 and any("can be read by others" in l for l in runner.lines),
          f"a password file others can read is refused: {code} {runner.lines}")
    wrong = dict(env, ZENDRELL_MQTT_PASSWORD="wrong")
    runner = Runner(wrong, folder, broker, target=f"plc@127.0.0.1:{broker.port}")
    check(any("not authorised" in l and "trying again in 1 s" in l for l in runner.lines),
          f"a wrong password is reported: {runner.lines[-1:]}")
    check(runner.stop() == 0, "stops cleanly after a refused password")
    broker.stop()

    # --- TLS, with a CA and a certificate made here ---
    def openssl(*args):
        subprocess.run(["openssl", *args], cwd=folder, check=True, capture_output=True)
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
            "-subj", "/CN=Test CA")
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr",
            "-subj", "/CN=localhost")
    with open(os.path.join(folder, "san.ext"), "w") as f:
        f.write("subjectAltName=DNS:localhost\n")
    openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
            "-out", "server.pem", "-days", "2", "-extfile", "san.ext")
    os.chmod(os.path.join(folder, "server.key"), 0o644)
    broker = Broker(folder, "allow_anonymous true", f"cafile {folder}/ca.pem", f"certfile {folder}/server.pem",
                    f"keyfile {folder}/server.key")
    ca = os.path.join(folder, "ca.pem")
    runner = Runner(env, folder, broker, "--mqtt-tls", "--mqtt-cafile", ca, "--mqtt-node", "tls",
                    target=f"localhost:{broker.port}")
    check(runner.wait_line("MQTT: connected") == f"MQTT: connected to localhost:{broker.port} as zendrell/tls/ "
          "(read-only)", f"TLS with the broker's name checked: {runner.lines}")
    states = subprocess.run(["mosquitto_sub", "-p", str(broker.port), "-h", "localhost", "--cafile", ca,
                             "-t", "zendrell/tls/state", "-C", "1", "-W", str(int(DEADLINE))],
                            capture_output=True, text=True).stdout.strip()
    check(states == "online", "published over TLS")
    check(runner.stop() == 0, "stops cleanly after TLS")
    runner = Runner(env, folder, broker, "--mqtt-tls", "--mqtt-cafile", ca, target=f"127.0.0.1:{broker.port}")
    check(any(l.startswith(f"MQTT: cannot reach 127.0.0.1:{broker.port} (") and "certificate verify failed" in l
              for l in runner.lines), f"a certificate for another name is refused: {runner.lines[-1:]}")
    check(runner.stop() == 0, "stops cleanly after a refused certificate")
    broker.stop()


def flood(folder):
    """Input 1 toggled 10,000 times a second for 10 s: at most 20 messages a
    second reach the broker for it, and the last one is its final value."""
    env, pins = set_up(folder)
    broker = Broker(folder, "allow_anonymous true")
    pins("15=0")
    port_file = os.path.join(folder, "run", "zendrell", "port-4660")
    with open(port_file, "rb") as f:
        low = f.read()[1]
    pins("15=1")
    with open(port_file, "rb") as f:
        high = f.read()[1]
    runner = Runner(env, folder, broker, "--mqtt-node", "flood")
    live = Subscriber(broker, "zendrell/flood/input/1")
    wait_for(lambda: live.last("zendrell/flood/input/1") == "ON", "the first state")
    fd = os.open(port_file, os.O_WRONLY)
    start = time.time()
    toggles = 0
    while True:
        now = time.time()
        if now - start >= 10.0:
            break
        # Paced to 10,000 a second; behind, it catches up at once.
        while toggles < (now - start) * 10_000:
            os.pwrite(fd, bytes([low if toggles % 2 == 0 else high]), 1)
            toggles += 1
    final = low if toggles % 2 == 0 else high
    os.pwrite(fd, bytes([final]), 1)
    os.close(fd)
    end = time.time()
    time.sleep(1.0)
    messages = [(t, p) for t, topic, p in live.messages if topic == "zendrell/flood/input/1" and start <= t]
    live.stop()
    runner.stop()
    broker.stop()
    print(f"     {toggles} toggles in {end - start:.1f} s; {len(messages)} messages", flush=True)
    check(toggles >= 90_000, f"the input toggled at least 9,000 times a second ({toggles})")
    seconds = int(end - start) + 2
    per_second = [sum(1 for t, _ in messages if k <= t - start < k + 1) for k in range(seconds)]
    print(f"     messages per second: {per_second}", flush=True)
    # A message sent on time may arrive a little late after one that was
    # not: one more than 20 in a second of arrival is that, not a 21st send.
    check(len(messages) <= 20 * (end - start + 1) and max(per_second) <= 21,
          "at most 20 messages a second for the input")
    check(len(messages) >= 20, "the input's changes keep coming while it flaps")
    check(messages and messages[-1][1] == ("ON" if final == high else "OFF"), "the last message is the final value")


def main():
    with tempfile.TemporaryDirectory() as folder:
        (flood if PART == "flood" else functions)(folder)
    if failures:
        print(f"{len(failures)} failed", flush=True)
        sys.exit(1)


if __name__ == "__main__":
    main()
