// The web monitor in a real browser: Debian's Chromium driven by Playwright
// (playwright-core, pointed at the chromium on PATH: no browser is
// downloaded) against zendrell-run on a simulated port.
//
// Usage: node web_monitor_test.mjs ZENDRELL_RUN ZENDRELL_PORT OUTPUT_FOLDER
// OUTPUT_FOLDER receives the screenshots (390 and 1280 px, light and dark).
// ZENDRELL_BROWSER_CHANGES sets how many pin changes the latency is measured
// over (default 40); ZENDRELL_BROWSER_LOAD=1 adds the bounds' figures (RSS
// and scan rate around a client that never reads and a flood of 500
// connections).
import { spawn, spawnSync, execFileSync } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { createRequire } from "node:module";

const require = createRequire(import.meta.url);
const { chromium } = require("playwright-core");

const [RUN, PORT_TOOL, OUT] = process.argv.slice(2);
const SIMULATED_PORT = "4661";
const TOKEN = "s3cret-token-for-the-test";
const DEADLINE = 10_000;
const CHANGES = Number(process.env.ZENDRELL_BROWSER_CHANGES || 40);

const failures = [];
function check(ok, what) {
  console.log((ok ? "ok   " : "FAIL ") + what);
  if (!ok) failures.push(what);
}

function findChromium() {
  for (const dir of (process.env.PATH || "").split(":")) {
    const candidate = path.join(dir, "chromium");
    try { fs.accessSync(candidate, fs.constants.X_OK); return candidate; } catch { /* next */ }
  }
  return "/usr/bin/chromium";
}

async function freePort() {
  return new Promise((resolve) => {
    const s = net.createServer().listen(0, "127.0.0.1", () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function waitFor(condition, what, deadline = DEADLINE) {
  const end = Date.now() + deadline;
  while (Date.now() < end) {
    if (await condition()) return true;
    await sleep(20);
  }
  check(false, "in time: " + what);
  return false;
}

const folder = fs.mkdtempSync(path.join(os.tmpdir(), "zendrell-browser-"));
const runtime = path.join(folder, "run");
fs.mkdirSync(runtime, { mode: 0o700 });
const env = { ...process.env, XDG_RUNTIME_DIR: runtime };
delete env.ZENDRELL_HTTP_TOKEN;

// The set-up: labels for input 1 and outputs 1-2, message 1's text.
const labels = Array.from({ length: 13 }, (_, i) => `Label${i + 1}=` +
  ({ 1: "Door switch", 2: "Window <b>contact</b>", 6: "Hall lamp", 7: "Fan" }[i + 1] || "")).join("\r\n");
fs.writeFileSync(path.join(folder, "plant.prg"), [
  "[Zendrell]", "Port=LPT2", "Debug=0", "Outputs=0", "Inputs=1", labels,
  "Timer1=1000", "Timer2=1000", "Timer3=1000", "Timer4=1000", "Flash=500",
  "Counter1=3", "Counter2=0", "Counter3=0", "Counter4=0",
  "Event1=Window opened <script>alert(1)</script>", "Event2=", "Event3=", "Event4=", "Event5=",
  "Program=plant.cde", ""].join("\r\n"));
fs.writeFileSync(path.join(folder, "plant.cde"),
  "; the hall lamp follows the door switch\r\ninput 1 out 1\r\ninput 2 out 51\r\ninput 9 out 2\r\ninput 3 out 31\r\n");
fs.writeFileSync(path.join(folder, "token"), TOKEN + "\n", { mode: 0o600 });

function portTool(...args) {
  return execFileSync(PORT_TOOL, ["--port", SIMULATED_PORT, ...args], { env, encoding: "utf8" });
}

function residentKiB(pid) {
  const m = fs.readFileSync(`/proc/${pid}/status`, "utf8").match(/VmRSS:\s+(\d+)/);
  return m ? Number(m[1]) : 0;
}

const loadAverage = () => os.loadavg().map((l) => l.toFixed(2)).join(" ");

// The runner with its standard error read as it comes.
async function startRunner(httpPort) {
  const child = spawn(RUN, ["--port", SIMULATED_PORT, "--http", `127.0.0.1:${httpPort}`, "--http-write",
                            "--http-token-file", "token", "plant.prg"],
                      { cwd: folder, env, stdio: ["ignore", "ignore", "pipe"] });
  child.lines = [];
  let rest = "";
  child.stderr.setEncoding("utf8");
  child.stderr.on("data", (d) => {
    rest += d;
    const parts = rest.split("\n");
    rest = parts.pop();
    child.lines.push(...parts);
  });
  await waitFor(() => child.lines.some((l) => l.startsWith("Web monitor:")), "the runner listens");
  return child;
}

// Scans per second between two SIGUSR1 readings `ms` apart.
async function scanRate(child, ms) {
  const read = async () => {
    const before = child.lines.length;
    child.kill("SIGUSR1");
    await waitFor(() => child.lines.slice(before).some((l) => / scans,/.test(l)), "the statistics");
    const line = child.lines.slice(before).find((l) => / scans,/.test(l));
    return [Number(line.match(/(\d+) scans,/)[1]), performance.now()];
  };
  const [s0, t0] = await read();
  await sleep(ms);
  const [s1, t1] = await read();
  return ((s1 - s0) / (t1 - t0)) * 1000;
}

// The runner's side of a TCP connection from `clientPort` to `serverPort`
// is in the kernel's table while the runner keeps it.
function serverKeeps(serverPort, clientPort) {
  const hex = (p) => p.toString(16).toUpperCase().padStart(4, "0");
  const table = fs.readFileSync("/proc/net/tcp", "utf8");
  return table.split("\n").some((line) => {
    const f = line.trim().split(/\s+/);
    return f[1]?.endsWith(":" + hex(serverPort)) && f[2]?.endsWith(":" + hex(clientPort)) && f[3] === "01";
  });
}

function quantile(sorted, q) {
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

async function main() {
  portTool("pins", "15=0", "13=0", "12=0", "10=0");
  const httpPort = await freePort();
  const runner = await startRunner(httpPort);
  check(runner.lines.includes(`Web monitor: http://127.0.0.1:${httpPort}/ (writes with the token)`),
        "the runner says where the page is: " + JSON.stringify(runner.lines));
  const base = `http://127.0.0.1:${httpPort}`;

  const flags = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync"];
  if (process.getuid?.() === 0) flags.push("--no-sandbox");
  const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || findChromium(), headless: true,
                                          args: flags });
  try {
    const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 1 });
    const page = await context.newPage();
    const outside = [];
    page.on("request", (r) => { if (!r.url().startsWith(base)) outside.push(r.url()); });
    const errors = [];
    page.on("pageerror", (e) => errors.push(String(e)));
    await page.goto(base + "/");
    const lamp = (name) => page.locator(`[aria-label="${name}"]`);
    await lamp("Input 1, Door switch: off").waitFor({ timeout: DEADLINE });
    check(true, "input 1's lamp reads \"Input 1, Door switch: off\"");
    check(await lamp("Output 1, Hall lamp: off").count() === 1, "output 1's lamp has its point, label and state");
    check(await lamp("Input 3: off").count() === 1, "an input without a label is named by its point");
    check(await page.getByText("Window <b>contact</b>", { exact: true }).count() === 1,
          "a label with markup in it is shown as text");

    // Pin changes to the lamp: a MutationObserver in the page tells the
    // test the moment input 1's lamp changes.
    const changes = [];
    let waiting = null;
    await page.exposeFunction("zendrellLampChanged", (label) => { if (waiting) waiting(label); });
    await page.evaluate(() => {
      let last = null;
      new MutationObserver(() => {
        const l = document.querySelector('#inputs [data-point="1"]');
        const label = l && l.getAttribute("aria-label");
        if (label !== last) { last = label; window.zendrellLampChanged(label); }
      }).observe(document.getElementById("inputs"), { subtree: true, childList: true, attributes: true });
    });
    for (let k = 0; k < CHANGES; ++k) {
      const on = k % 2 === 0;
      const want = `Input 1, Door switch: ${on ? "on" : "off"}`;
      const seen = new Promise((resolve) => {
        const timer = setTimeout(() => resolve(null), 2000);
        waiting = (label) => { if (label === want) { clearTimeout(timer); resolve(performance.now()); } };
      });
      const start = performance.now();
      spawnSync(PORT_TOOL, ["--port", SIMULATED_PORT, "pins", `15=${on ? 1 : 0}`], { env });
      const at = await seen;
      waiting = null;
      changes.push(at === null ? Infinity : at - start);
      await sleep(30 + Math.random() * 70);  // not in step with the page's pushes
    }
    const sorted = [...changes].sort((a, b) => a - b);
    const within = changes.filter((ms) => ms <= 200).length;
    console.log(`latency over ${CHANGES} pin changes: p50 ${quantile(sorted, 0.5).toFixed(1)} ms, ` +
                `p99 ${quantile(sorted, 0.99).toFixed(1)} ms, max ${sorted[sorted.length - 1].toFixed(1)} ms ` +
                `(load average ${loadAverage()})`);
    // Each pushed update is at most 100 ms late; a busy CI machine may take
    // longer once in a while, never for most changes.
    check(within >= 0.95 * CHANGES, `a pin change shows on the lamp within 200 ms (${within} of ${CHANGES})`);
    check(sorted[sorted.length - 1] < 2000, "every pin change shows on the lamp");

    // A message: input 2 drives output 51, whose text is the user's.
    portTool("pins", "13=1");
    const message = page.locator("#log li", { hasText: "Window opened <script>alert(1)</script>" });
    await message.first().waitFor({ timeout: DEADLINE }).then(() => check(true, "message 1 appears in the log, as text"),
                                                                () => check(false, "message 1 appears in the log"));
    check(await page.locator("#log script").count() === 0, "no markup from a message reaches the page");
    portTool("pins", "13=0");

    // A latch written from the page: refused without the token, done with it.
    const switchOn = page.getByRole("button", { name: "Switch latch 9 on" });
    await switchOn.waitFor({ timeout: DEADLINE });
    await switchOn.click();
    await waitFor(async () => (await page.locator("#write-result").textContent()) !== "", "the refusal is shown");
    const refusal = await page.locator("#write-result").textContent();
    check(/token/i.test(refusal), `without the token the write is refused: "${refusal}"`);
    await sleep(300);
    check(await lamp("Output 2, Fan: off").count() === 1, "the refused write left output 2 off");
    check(portTool("show").startsWith("data=0 "), "the port's data register shows no output");
    const wrong = await fetch(base + "/write", { method: "POST", headers: { Authorization: "Bearer wrong" },
                                                  body: JSON.stringify({ point: 9, on: true }) });
    check(wrong.status === 401 || wrong.status === 403, `a wrong token is refused (${wrong.status})`);
    await page.fill("#token", TOKEN);
    await page.click("#token-form button[type=submit]");
    await page.getByRole("button", { name: "Switch latch 9 on" }).click();
    await lamp("Output 2, Fan: on").waitFor({ timeout: DEADLINE })
      .then(() => check(true, "with the token latch 9 comes on and output 2 follows"),
            () => check(false, "with the token latch 9 comes on and output 2 follows"));
    await waitFor(() => portTool("show").startsWith("data=2 "), "the port's data register shows output 2");
    check(!runner.lines.some((l) => l.includes(TOKEN)), "the token is never in the runner's log");

    // Screenshots: a phone and a desktop, light and dark.
    portTool("pins", "15=1", "12=1");
    await page.waitForTimeout(1200);  // the trace's next poll
    fs.mkdirSync(OUT, { recursive: true });
    for (const scheme of ["light", "dark"]) {
      await page.emulateMedia({ colorScheme: scheme });
      for (const width of [390, 1280]) {
        await page.setViewportSize({ width, height: width === 390 ? 844 : 900 });
        await page.waitForTimeout(150);
        const file = path.join(OUT, `monitor-${width}-${scheme}.png`);
        await page.screenshot({ path: file, fullPage: true });
        const wide = await page.evaluate(() => document.documentElement.scrollWidth);
        check(wide <= width, `at ${width} px (${scheme}) nothing is wider than the screen (${wide} px)`);
      }
    }
    console.log("screenshots in " + OUT);
    check(outside.length === 0, "the page asks for nothing from elsewhere: " + JSON.stringify(outside));
    check(errors.length === 0, "no script error on the page: " + JSON.stringify(errors));

    // A client that never reads its event stream is dropped; the page keeps
    // its updates meanwhile.
    const rssBefore = residentKiB(runner.pid);
    const rateBefore = process.env.ZENDRELL_BROWSER_LOAD ? await scanRate(runner, 3000) : 0;
    const stuck = net.connect(httpPort, "127.0.0.1");
    await new Promise((r) => stuck.once("connect", r));
    stuck.pause();  // never reads
    stuck.on("error", () => {});
    stuck.write("GET /events HTTP/1.1\r\nHost: x\r\n\r\n");
    const stuckPort = stuck.localPort;
    await waitFor(() => serverKeeps(httpPort, stuckPort), "the runner takes the silent client");
    const startedStuck = Date.now();
    let followed = 0, toggles = 0;
    while (serverKeeps(httpPort, stuckPort) && Date.now() - startedStuck < 60_000) {
      const on = toggles % 2 === 0;
      portTool("pins", `15=${on ? 1 : 0}`, `10=${on ? 1 : 0}`);
      ++toggles;
      try {
        await lamp(`Input 1, Door switch: ${on ? "on" : "off"}`).waitFor({ timeout: 1000 });
        ++followed;
      } catch { /* counted */ }
    }
    const droppedAfter = (Date.now() - startedStuck) / 1000;
    check(!serverKeeps(httpPort, stuckPort), `the client that never reads is dropped (after ${droppedAfter.toFixed(1)} s)`);
    check(followed === toggles && toggles > 0, `the page kept its updates meanwhile (${followed} of ${toggles})`);
    stuck.destroy();

    // A flood of 500 connections, half of them asking for the event stream.
    const flood = [];
    for (let k = 0; k < 500; ++k) {
      const s = net.connect(httpPort, "127.0.0.1");
      s.on("error", () => {});
      s.on("data", () => {});
      if (k % 2) s.write("GET /events HTTP/1.1\r\nHost: x\r\n\r\n");
      flood.push(s);
    }
    await sleep(1000);
    for (const s of flood) s.destroy();
    const page2 = await context.newPage();
    await page2.goto(base + "/");
    await page2.locator('[aria-label^="Input 1, Door switch"]').waitFor({ timeout: DEADLINE })
      .then(() => check(true, "after the flood a new page is served"), () => check(false, "after the flood a new page is served"));
    portTool("pins", "15=1");
    await lamp("Input 1, Door switch: on").waitFor({ timeout: DEADLINE })
      .then(() => check(true, "after the flood the first page still follows the pins"),
            () => check(false, "after the flood the first page still follows the pins"));
    await page2.close();
    await sleep(500);
    const rssAfter = residentKiB(runner.pid);
    console.log(`RSS ${rssBefore} KiB before the silent client and the flood, ${rssAfter} KiB after ` +
                `(${rssAfter - rssBefore} KiB; load average ${loadAverage()})`);
    if (process.env.ZENDRELL_BROWSER_LOAD) {
      const rateAfter = await scanRate(runner, 3000);
      console.log(`scan rate ${rateBefore.toFixed(0)}/s before, ${rateAfter.toFixed(0)}/s after ` +
                  `(${(100 * (rateAfter / rateBefore - 1)).toFixed(1)} %; load average ${loadAverage()})`);
    }
    if (process.env.ZENDRELL_SANITIZED)
      console.log("(a sanitized runner: its RSS is not checked)");
    else
      check(rssAfter - rssBefore < 1024, "the silent client and the flood grow the runner's RSS by less than 1 MiB");
  } finally {
    await browser.close();
    runner.kill("SIGINT");
    const code = await new Promise((resolve) => {
      const timer = setTimeout(() => { runner.kill("SIGKILL"); resolve("killed"); }, DEADLINE);
      runner.on("exit", (c) => { clearTimeout(timer); resolve(c); });
    });
    check(code === 0, `zendrell-run stops on SIGINT with exit status 0 (got ${code})`);
    fs.rmSync(folder, { recursive: true, force: true });
  }
  if (failures.length) {
    console.log(`${failures.length} failed:\n  ` + failures.join("\n  "));
    process.exit(1);
  }
}

main().catch((e) => { console.error(e); process.exit(1); });
