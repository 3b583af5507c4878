#!/usr/bin/env python3
"""Sums a callgrind dump: the whole process's instructions, a function's
inclusive instructions and calls, and the functions with the most
instructions of their own.

    callgrind_summary.py DUMP [--per FUNCTION] [--units N] [--top N]

--per FUNCTION (default Controller::scan()) is the function called once per
cycle: the dump's instructions are divided by its calls, and its inclusive
instructions by its calls times --units (the rules of a scan)."""
import argparse
import collections
import re
import sys


def parse(path):
    names = {}
    self_cost = collections.Counter()
    inclusive_calls = collections.Counter()   # calls into a function
    call_cost = collections.Counter()         # inclusive cost of calls into it
    fn = None
    cfn = None
    pending_calls = None
    positions = ["line"]
    events = None

    def name(kind, text):
        m = re.match(r"\((\d+)\)(?: (.*))?", text)
        if not m:
            return text
        key = (kind, m.group(1))
        if m.group(2) is not None:
            names[key] = m.group(2)
        return names.get(key, text)

    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line:
                continue
            if line.startswith("positions:"):
                positions = line.split()[1:]
                continue
            if line.startswith("events:"):
                events = line.split()[1:]
                continue
            if line.startswith("fn="):
                fn = name("fn", line[3:])
                continue
            if line.startswith("cfn="):
                cfn = name("fn", line[4:])
                continue
            if line.startswith("calls="):
                pending_calls = int(line[6:].split()[0])
                continue
            if line[0].isdigit() or line[0] in "+-*":
                parts = line.split()
                costs = parts[len(positions):]
                ir = int(costs[0]) if costs else 0
                if pending_calls is not None:
                    inclusive_calls[cfn] += pending_calls
                    call_cost[cfn] += ir
                    pending_calls = None
                else:
                    self_cost[fn] += ir
                continue
    if events and events[0] != "Ir":
        sys.exit("the dump's first event is not Ir")
    return self_cost, inclusive_calls, call_cost


def main():
    p = argparse.ArgumentParser()
    p.add_argument("dump")
    p.add_argument("--per", default="zendrell::Controller::scan()")
    p.add_argument("--units", type=int, default=100)
    p.add_argument("--top", type=int, default=15)
    a = p.parse_args()
    self_cost, calls, call_cost = parse(a.dump)
    total = sum(self_cost.values())
    cycles = calls.get(a.per, 0)
    print(f"instructions, whole process: {total:,}")
    if cycles:
        scan = call_cost[a.per]
        print(f"cycles ({a.per} calls): {cycles:,}")
        print(f"instructions per cycle, whole process: {total / cycles:,.0f}")
        print(f"instructions per cycle in {a.per}: {scan / cycles:,.0f}")
        print(f"instructions per rule ({a.per} / {a.units}): {scan / cycles / a.units:,.1f}")
    else:
        print(f"no calls to {a.per} in the dump")
    # A function's cold part (code the compiler moved out of the way) and
    # its recursion levels count as the function.
    own = collections.Counter()
    for f, c in self_cost.items():
        own[re.sub(r"( \[clone \.cold\])?('\d+)?$", "", f)] += c
    print(f"top {a.top} functions by their own instructions:")
    for f, c in own.most_common(a.top):
        print(f"  {100.0 * c / total:5.1f}%  {c / max(cycles, 1):10,.0f}/cycle  {f}")


if __name__ == "__main__":
    main()
