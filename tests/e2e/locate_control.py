#!/usr/bin/python3
"""Prints where a shown control of the running program is on the screen: "x y width height".
Exits with 1 while no shown control has that role and name.
  locate_control.py <application> <role, e.g. "push button"> <name> [n: take the n-th match, from 0]"""
import sys

import pyatspi


def shown_with(node, role, name):
    try:
        return node.getRoleName() == role and node.name == name and \
            node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:  # a node that went away while we looked
        return False


def matches(node, role, name, depth=0):
    if node is None or depth > 60:
        return
    if shown_with(node, role, name):
        yield node
    try:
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
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is None or app.name != application:
            continue
        for n, found in enumerate(matches(app, role, name)):
            if n == wanted:
                box = found.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                print(box.x, box.y, box.width, box.height)
                return 0
    return 1


if __name__ == "__main__":
    sys.exit(main())
