#!/usr/bin/python3
# Finds a control of the running program over the accessibility bus and prints where it is on the
# screen, whether it is checked and whether it has the keyboard focus:
# "x y width height checked|unchecked focused|unfocused". Exits with 1 when no
# showing control has that role and name.
#   find_control.py <application name> <role name, e.g. "push button"> <accessible name>
import sys

import pyatspi


def matches(node, role, name):
    try:
        return node.getRoleName() == role and node.name == name and \
            node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:  # a node that went away while we looked
        return False


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def search(node, role, name, depth=0):
    if node is None or depth > 60:
        return None
    if matches(node, role, name):
        return node
    # What is not shown holds nothing shown; skipping it keeps the walk short.
    if depth > 1 and not showing(node):
        return None
    for index in range(node.childCount):
        try:
            found = search(node.getChildAtIndex(index), role, name, depth + 1)
        except Exception:
            found = None
        if found is not None:
            return found
    return None


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    application, role, name = sys.argv[1:]
    desktop = pyatspi.Registry.getDesktop(0)
    # The first count can come from a stale cache right after an application registered.
    count = max(desktop.childCount, desktop.childCount)
    for index in range(count):
        app = desktop.getChildAtIndex(index)
        if app is None or app.name != application:
            continue
        found = search(app, role, name)
        if found is not None:
            box = found.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            state = found.getState()
            print(box.x, box.y, box.width, box.height,
                  "checked" if state.contains(pyatspi.STATE_CHECKED) else "unchecked",
                  "focused" if state.contains(pyatspi.STATE_FOCUSED) else "unfocused")
            return 0
    return 1


if __name__ == "__main__":
    sys.exit(main())
