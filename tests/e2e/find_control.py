#!/usr/bin/python3
"""Finds a shown control of the running program over the accessibility bus and prints where it is on
the screen, whether it is checked and whether it has the keyboard focus:
"x y width height checked|unchecked focused|unfocused". Exits with 1 while no shown control has that
role and name.
  find_control.py <application> <role, e.g. "push button"> <name> [n: take the n-th match, from 0]"""
import sys

import pyatspi


def state_of(node):
    try:
        return node.getState()
    except Exception:  # a node that went away while we looked
        return None


def matches(node, role, name, depth=0):
    if node is None or depth > 60:
        return
    state = state_of(node)
    # What is not shown holds nothing shown; skipping it keeps the walk short.
    if depth > 1 and (state is None or not state.contains(pyatspi.STATE_SHOWING)):
        return
    try:
        if node.getRoleName() == role and node.name == name and state.contains(pyatspi.STATE_SHOWING):
            yield node
        children = [node.getChildAtIndex(i) for i in range(node.childCount)]
    except Exception:
        return
    for child in children:
        yield from matches(child, role, name, depth + 1)


def main():
    if len(sys.argv) not in (4, 5):
        print(__doc__, file=sys.stderr)
        return 2
    application, role, name = sys.argv[1:4]
    wanted = int(sys.argv[4]) if len(sys.argv) == 5 else 0
    desktop = pyatspi.Registry.getDesktop(0)
    # The first count can come from a stale cache right after an application registered.
    count = max(desktop.childCount, desktop.childCount)
    for index in range(count):
        app = desktop.getChildAtIndex(index)
        if app is None or app.name != application:
            continue
        for n, found in enumerate(matches(app, role, name)):
            if n != wanted:
                continue
            box = found.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            state = found.getState()
            print(box.x, box.y, box.width, box.height,
                  "checked" if state.contains(pyatspi.STATE_CHECKED) else "unchecked",
                  "focused" if state.contains(pyatspi.STATE_FOCUSED) else "unfocused")
            return 0
    return 1


if __name__ == "__main__":
    sys.exit(main())
