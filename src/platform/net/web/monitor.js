// The web monitor's page: the controller's parts arrive as Server-Sent Events
// and are drawn as text (never as markup: labels and messages are the
// user's). Writes go as POST /write with the token in a header.
"use strict";

const $ = (id) => document.getElementById(id);
let writes = false;
let token = sessionStorage.getItem("zendrell-token") || "";
let program = [];
let live = [];

function el(tag, className, text) {
  const e = document.createElement(tag);
  if (className) e.className = className;
  if (text !== undefined) e.textContent = text;
  return e;
}

const onOff = (on) => (on ? "on" : "off");

function lamp(kind, point, label, on, tag = "li") {
  const li = el(tag, "lamp" + (on ? " on" : ""));
  const name = label ? `${kind} ${point}, ${label}` : `${kind} ${point}`;
  li.setAttribute("role", "img");
  li.setAttribute("aria-label", `${name}: ${onOff(on)}`);
  li.dataset.point = point;
  li.appendChild(el("span", "number", String(point)));
  if (label) li.appendChild(el("span", "label", label));
  return li;
}

function replace(list, items) {
  list.replaceChildren(...items);
}

async function write(body) {
  const result = $("write-result");
  try {
    const answer = await fetch("/write", {
      method: "POST",
      headers: { "Content-Type": "application/json", Authorization: "Bearer " + token },
      body: JSON.stringify(body),
    });
    const data = await answer.json();
    result.textContent = answer.ok ? "Written." : data.error || `Refused (${answer.status})`;
  } catch (e) {
    result.textContent = "The controller cannot be reached.";
  }
}

function drawPoints(p) {
  const state = $("run-state");
  state.textContent = p.running ? "Running" : "Stopped";
  state.className = "badge" + (p.running ? " running" : "");
  $("scan-rate").textContent = p.scanRate;
  const port = $("port-text");
  port.textContent = p.port.text;
  port.className = "port" + (p.port.failing ? " failing" : "");
  replace($("inputs"), p.inputs.map((i) => lamp("Input", i.n, i.label, i.on)));
  replace($("outputs"), p.outputs.map((o) => lamp("Output", o.n, o.label, o.on)));
  replace($("latches"), p.latches.map((l) => {
    if (!writes) return lamp("Latch", l.n, "", l.on);
    // The button beside the lamp, not in it: an image's content is no
    // control for a screen reader.
    const li = el("li", "switch");
    const b = el("button", "", l.on ? "Switch off" : "Switch on");
    b.setAttribute("aria-label", `Switch latch ${l.n} ${l.on ? "off" : "on"}`);
    b.addEventListener("click", () => write({ point: l.n, on: !l.on }));
    li.append(lamp("Latch", l.n, "", l.on, "span"), b);
    return li;
  }));
  const preset = (point, value, unit) => {
    if (!writes) return el("span", "", `preset ${value}${unit}`);
    const form = el("form");
    const input = el("input");
    input.type = "number"; input.min = "0"; input.max = "65535"; input.value = value;
    input.setAttribute("aria-label", `Preset of point ${point}`);
    form.append(el("span", "", "preset "), input);
    form.addEventListener("submit", (e) => { e.preventDefault(); write({ point, value: Number(input.value) }); });
    return form;
  };
  replace($("timers"), p.timers.map((t) => {
    const li = el("li", "card" + (t.done ? " on" : ""));
    const state = t.done ? "done" : t.running ? "running" : "idle";
    li.setAttribute("aria-label", `Timer ${t.n}: ${state}, preset ${t.presetMs} ms`);
    li.append(el("div", "", `Timer ${t.n}`), el("div", "value", state), preset(t.n, t.presetMs, " ms"));
    return li;
  }));
  replace($("counters"), p.counters.map((c) => {
    const li = el("li", "card" + (c.done ? " on" : ""));
    li.setAttribute("aria-label", `Counter ${c.n}: count ${c.count} of ${c.preset}${c.done ? ", reached" : ""}`);
    li.append(el("div", "", `Counter ${c.n}`), el("div", "value", `${c.count} / ${c.preset}`), preset(c.n, c.preset, ""));
    return li;
  }));
  const f = p.flasher;
  const flasher = el("li", "card" + (f.on ? " on" : ""));
  flasher.setAttribute("aria-label", `Flasher: ${onOff(f.on)}, period ${f.periodMs} ms`);
  flasher.append(el("div", "", "Flasher 99"), el("div", "value", onOff(f.on)), preset(99, f.periodMs, " ms"));
  replace($("flasher"), [flasher]);
  replace($("date-events"), p.dateEvents.map((e) => lamp("Date event", e.n, "", e.on)));
  replace($("daily-events"), p.dailyEvents.map((e) => lamp("Daily event", e.n, "", e.on)));
}

// A rule's steps in words: "input 1 = on → and not input 2 (on) = off → out 4".
function stepsText(line, values) {
  const parts = [];
  line.steps.forEach((s, k) => {
    const [value, result, read] = values.slice(1 + 3 * k, 4 + 3 * k);
    if (!read) return;
    parts.push(k === 0 && !s.join ? `${s.operand} = ${onOff(value)}`
                                  : `${s.join} ${s.operand} (${onOff(value)}) = ${onOff(result)}`);
  });
  if (line.target) parts.push(`out ${line.target}`);
  return parts.join(" \u2192 ");
}

function drawProgram() {
  replace($("program"), program.map((line, i) => {
    const values = live[i] || [null];
    const li = el("li");
    const driven = values[0];
    const mark = el("span", "mark" + (driven === null ? " none" : driven ? " on" : ""));
    li.appendChild(mark);
    const code = el("span", line.kind === "comment" ? "comment" : "code");
    if (line.kind === "rule") {
      // The operands marked with the values they read now.
      let at = 0;
      line.steps.forEach((s, k) => {
        if (s.length <= 0) return;
        code.appendChild(document.createTextNode(line.text.slice(at, s.start)));
        const read = values[3 + 3 * k];
        const value = values[1 + 3 * k];
        const operand = el("span", "operand " + (read ? onOff(value) : ""), line.text.slice(s.start, s.start + s.length));
        operand.setAttribute("aria-label", `${s.operand}: ${onOff(value)}`);
        code.appendChild(operand);
        at = s.start + s.length;
      });
      code.appendChild(document.createTextNode(line.text.slice(at)));
      const said = stepsText(line, values);
      li.title = said;
      li.setAttribute("aria-label", `Line ${i + 1}: ${line.text}. ${said}. Last drove ${driven === null ? "nothing yet" : onOff(driven)}`);
    } else {
      code.textContent = line.text;
    }
    li.appendChild(code);
    return li;
  }));
}

function drawLog(lines) {
  const log = $("log");
  const atEnd = log.scrollTop + log.clientHeight >= log.scrollHeight - 4;
  replace(log, lines.map((l) => el("li", "", l)));
  if (atEnd) log.scrollTop = log.scrollHeight;
}

const SVG = "http://www.w3.org/2000/svg";
function svg(tag, attrs) {
  const e = document.createElementNS(SVG, tag);
  for (const [k, v] of Object.entries(attrs)) e.setAttribute(k, v);
  return e;
}

// The last minute of each traced signal as a row: a bit as a line high or
// low, a count as a line scaled to its largest value.
// Drawn at the box's own width in CSS pixels, so that the names keep their
// size on a phone and on a desktop.
let lastTrace = null;
function drawTrace(trace) {
  lastTrace = trace;
  const width = Math.max(280, $("trace").clientWidth);
  const rowHeight = 20, labelWidth = width < 500 ? 96 : 130;
  const plot = width - labelWidth - 4;
  const ms = trace.seconds * 1000;
  const height = trace.signals.length * rowHeight + 16;
  const chart = svg("svg", { viewBox: `0 0 ${width} ${height}`, width, height, "aria-hidden": "true" });
  trace.signals.forEach((s, row) => {
    const top = row * rowHeight + 3, bottom = top + rowHeight - 6;
    const values = [s.start, ...s.changes.map((c) => c[1])];
    const most = Math.max(1, ...values);
    const y = (v) => (s.count ? bottom - (bottom - top) * (v / most) : v ? top : bottom);
    const x = (ago) => labelWidth + plot * (1 - Math.min(ago, ms) / ms);
    let d = `M ${labelWidth} ${y(s.start)}`;
    for (const [ago, value] of s.changes) d += ` H ${x(ago).toFixed(1)} V ${y(value)}`;
    d += ` H ${width - 4}`;
    const label = svg("text", { x: 2, y: bottom });
    const fits = Math.floor((labelWidth - 6) / 7.3);
    label.textContent = s.name.length > fits ? s.name.slice(0, fits - 1) + "\u2026" : s.name;
    chart.append(svg("line", { class: "grid", x1: labelWidth, x2: width - 4, y1: bottom + 2, y2: bottom + 2 }), label,
                 svg("path", { class: "wave", d }));
  });
  const axis = svg("text", { x: labelWidth, y: trace.signals.length * rowHeight + 12 });
  axis.textContent = `${trace.seconds} s ago`;
  const nowText = svg("text", { x: width - 4, y: trace.signals.length * rowHeight + 12, "text-anchor": "end" });
  nowText.textContent = "now";
  chart.append(axis, nowText);
  $("trace").replaceChildren(chart);
}

async function pollTrace() {
  try {
    const answer = await fetch("/trace?seconds=60");
    if (answer.ok) drawTrace(await answer.json());
  } catch (e) { /* the stream says when the controller is gone */ }
  setTimeout(pollTrace, 1000);
}

function connect() {
  const source = new EventSource("/events");
  const status = $("connection");
  source.addEventListener("open", () => { status.textContent = "Live"; status.className = ""; });
  source.addEventListener("error", () => { status.textContent = "Connection lost; trying again…"; status.className = "lost"; });
  source.addEventListener("hello", (e) => {
    writes = JSON.parse(e.data).writes;
    $("write-section").hidden = !writes;
  });
  source.addEventListener("points", (e) => drawPoints(JSON.parse(e.data)));
  source.addEventListener("program", (e) => { program = JSON.parse(e.data); drawProgram(); });
  source.addEventListener("live", (e) => { live = JSON.parse(e.data); drawProgram(); });
  source.addEventListener("log", (e) => drawLog(JSON.parse(e.data)));
}

$("token-form").addEventListener("submit", (e) => {
  e.preventDefault();
  token = $("token").value.trim();
  sessionStorage.setItem("zendrell-token", token);
  $("write-result").textContent = token ? "The token is kept for this tab." : "No token.";
});

window.addEventListener("resize", () => { if (lastTrace) drawTrace(lastTrace); });

connect();
pollTrace();
