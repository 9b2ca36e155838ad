#!/usr/bin/python3
"""Prints the running program's accessibility tree as an assistive technology sees it: one line per
shown element, "<depth> <role>|<name>|<states>", where the states are those among selected,
checked, disabled and modal that hold. Exits with 1 while the program has no tree, or when the tree
changed while it was read.
  accessible_tree.py <application>"""
import sys

import pyatspi

from program_nodes import program_nodes

STATES = (("selected", pyatspi.STATE_SELECTED), ("checked", pyatspi.STATE_CHECKED), ("modal", pyatspi.STATE_MODAL))


def describe(node):
    state = node.getState()
    names = [name for name, bit in STATES if state.contains(bit)]
    if not state.contains(pyatspi.STATE_ENABLED):
        names.append("disabled")
    return "%s|%s|%s" % (node.getRoleName(), node.name, ",".join(sorted(names)))


def walk(node, depth, lines):
    if depth > 60:
        return
    state = node.getState()
    if depth > 1 and not state.contains(pyatspi.STATE_SHOWING):
        return
    lines.append("%d %s" % (depth, describe(node)))
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is None:
            raise RuntimeError("the tree changed")
        walk(child, depth + 1, lines)


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    for app in program_nodes(sys.argv[1]):
        lines = []
        try:
            walk(app, 0, lines)
        except Exception:  # a node that went away while the tree was read
            return 1
        print("\n".join(lines))
        return 0
    return 1


if __name__ == "__main__":
    sys.exit(main())
