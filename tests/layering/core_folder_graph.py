#!/usr/bin/env python3
"""The folders of src/core include each other one way only.

Reads every `#include "core/<folder>/..."` under src/core, builds the graph of
folders and fails, naming the cycle, when a folder reaches itself again. Also
fails, naming each one, when a member of a class (`Class::member(` at the start
of a definition) is defined in a .cpp outside the folder whose header declares
the class: such a definition hides an edge the includes do not show.
Usage: core_folder_graph.py <folder holding the core's subfolders>
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"core/([^/"]+)/', re.MULTILINE)
# A class or struct with a body: `class Name {`, `struct Name final : Base {`.
CLASS = re.compile(r"^\s*(?:class|struct)\s+(\w+)(?:\s+final)?\s*(?::[^;{]*)?\{", re.MULTILINE)
# What precedes the parameters of a definition at namespace scope ends in `Class::member`.
MEMBER = re.compile(r"(\w+)::(~?\w+|operator\W+)$")


def sources(core):
    for source in sorted(core.rglob("*")):
        if source.suffix in (".h", ".cpp") and source.is_file():
            yield source, source.relative_to(core).parts[0]


def folder_graph(core):
    graph = {}
    for source, folder in sources(core):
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


def stray_members(core):
    """(file, Class::member, folders declaring the class) for each member
    defined outside every folder whose headers declare its class."""
    declared = {}  # class name -> folders whose headers give it a body
    for source, folder in sources(core):
        if source.suffix == ".h":
            for name in CLASS.findall(source.read_text(encoding="utf-8", errors="replace")):
                declared.setdefault(name, set()).add(folder)
    strays = []
    for source, folder in sources(core):
        if source.suffix != ".cpp":
            continue
        for line in source.read_text(encoding="utf-8", errors="replace").splitlines():
            # Definitions start at the first column; calls and initialisers do not
            # start there or assign before their parentheses.
            if not line[:1].isalpha() or "(" not in line:
                continue
            head = line.split("(", 1)[0]
            if "=" in head or head.startswith(("return ", "using ", "namespace ")):
                continue
            member = MEMBER.search(head.rstrip())
            if not member:
                continue
            owners = declared.get(member.group(1))
            if owners and folder not in owners:
                strays.append((source.relative_to(core), f"{member.group(1)}::{member.group(2)}", sorted(owners)))
    return strays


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
    strays = stray_members(core)
    for source, member, owners in strays:
        print(f"{source}: {member} is defined outside {' '.join(owners)}/, where its class is declared")
    if strays:
        return 1
    for folder in sorted(graph):
        print(f"{folder} -> {' '.join(sorted(graph[folder])) or '(nothing)'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
