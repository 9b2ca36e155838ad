#!/usr/bin/python3
"""Prints the running program's accessibility tree as an assistive technology sees it: one line per
shown element, "<depth> <role>|<name>|<states>", where the states are those among selected,
checked, disabled and modal that hold. With --details each line also names the states focusable,
checkable, vertical and horizontal where they hold, and ends in "|" and the element's actions, in
order: "<depth> <role>|<name>|<states>|<actions>". Exits with 1 while the program has no tree, or
when the tree changed while it was read.
  accessible_tree.py [--details] <application>"""
import sys

import pyatspi

from program_nodes import program_nodes

STATES = (("selected", pyatspi.STATE_SELECTED), ("checked", pyatspi.STATE_CHECKED), ("modal", pyatspi.STATE_MODAL))
DETAILED_STATES = STATES + (("focusable", pyatspi.STATE_FOCUSABLE), ("focused", pyatspi.STATE_FOCUSED), ("checkable", pyatspi.STATE_CHECKABLE),
                            ("vertical", pyatspi.STATE_VERTICAL), ("horizontal", pyatspi.STATE_HORIZONTAL))


def actions_of(node):
    try:
        actions = node.queryAction()
    except NotImplementedError:
        return []
    return [actions.getName(index) for index in range(actions.nActions)]


def describe(node, details):
    state = node.getState()
    names = [name for name, bit in (DETAILED_STATES if details else STATES) if state.contains(bit)]
    if not state.contains(pyatspi.STATE_ENABLED):
        names.append("disabled")
    line = "%s|%s|%s" % (node.getRoleName(), node.name, ",".join(sorted(names)))
    return line + "|" + ",".join(actions_of(node)) if details else line


def walk(node, depth, lines, details):
    if depth > 60:
        return
    state = node.getState()
    if depth > 1 and not state.contains(pyatspi.STATE_SHOWING):
        return
    lines.append("%d %s" % (depth, describe(node, details)))
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is None:
            raise RuntimeError("the tree changed")
        walk(child, depth + 1, lines, details)


def main():
    arguments = sys.argv[1:]
    details = arguments[:1] == ["--details"]
    if details:
        arguments = arguments[1:]
    if len(arguments) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    for app in program_nodes(arguments[0]):
        lines = []
        try:
            walk(app, 0, lines, details)
        except Exception:  # a node that went away while the tree was read
            return 1
        print("\n".join(lines))
        return 0
    return 1


if __name__ == "__main__":
    sys.exit(main())
