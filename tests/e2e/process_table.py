"""The machine's processes as /proc shows them, for tests and benchmarks that look at the
processes a program started."""

import os
from collections import namedtuple

Process = namedtuple("Process", "pid name parent session cpu_ticks")


def process_table():
    """Every process that can be read now, by pid. `cpu_ticks` is user plus system time in
    clock ticks (os.sysconf("SC_CLK_TCK") a second)."""
    table = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", encoding="ascii", errors="replace") as stat:
                text = stat.read()
        except OSError:
            continue
        # The name stands in parentheses and may itself hold spaces and parentheses.
        name = text[text.index("(") + 1:text.rindex(")")]
        fields = text[text.rindex(")") + 2:].split()
        table[int(entry)] = Process(int(entry), name, int(fields[1]), int(fields[3]),
                                    int(fields[11]) + int(fields[12]))
    return table


def descendants(pid, table=None):
    """Every process below `pid`."""
    table = process_table() if table is None else table
    children = {}
    for process in table.values():
        children.setdefault(process.parent, []).append(process.pid)
    found, pending = [], [pid]
    while pending:
        for child in children.get(pending.pop(), []):
            found.append(child)
            pending.append(child)
    return found
