#!/usr/bin/env python3
"""The folders of src/core include each other one way only.

Reads every `#include "core/<folder>/..."` under src/core, builds the graph of
folders and fails, naming the cycle, when a folder reaches itself again.
Usage: core_folder_graph.py <folder holding the core's subfolders>
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"core/([^/"]+)/', re.MULTILINE)


def folder_graph(core):
    graph = {}
    for source in sorted(core.rglob("*")):
        if source.suffix not in (".h", ".cpp") or not source.is_file():
            continue
        folder = source.relative_to(core).parts[0]
        edges = graph.setdefault(folder, set())
        for target in INCLUDE.findall(source.read_text(encoding="utf-8", errors="replace")):
            if target != folder:
                edges.add(target)
    return graph


def find_cycle(graph):
    """A list of folders that ends where it starts, or None."""
    state = {}  # folder -> "open" while on the path, "done" once explored
    path = []

    def visit(folder):
        state[folder] = "open"
        path.append(folder)
        for target in sorted(graph.get(folder, ())):
            if state.get(target) == "open":
                return path[path.index(target):] + [target]
            if target not in state:
                cycle = visit(target)
                if cycle:
                    return cycle
        path.pop()
        state[folder] = "done"
        return None

    for folder in sorted(graph):
        if folder not in state:
            cycle = visit(folder)
            if cycle:
                return cycle
    return None


def main():
    core = pathlib.Path(sys.argv[1])
    graph = folder_graph(core)
    if not graph:
        print(f"no sources under {core}")
        return 1
    cycle = find_cycle(graph)
    if cycle:
        print("folders of the core include each other: " + " -> ".join(cycle))
        return 1
    for folder in sorted(graph):
        print(f"{folder} -> {' '.join(sorted(graph[folder])) or '(nothing)'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
