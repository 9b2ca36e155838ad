#!/usr/bin/python3
"""Finds a shown control of the running program over the accessibility bus and prints where it is on
the screen, whether it is checked and whether it has the keyboard focus:
"x y width height checked|unchecked focused|unfocused". Exits with 1 while no shown control has that
role and name.
  find_control.py <application> <role, e.g. "push button"> <name> [n: take the n-th match, from 0]"""
import sys

import pyatspi

from program_nodes import program_nodes


class TreeChanged(Exception):
    """A node went away while the tree was walked: the matches counted so far cannot be trusted."""


def matches(node, role, name, depth=0):
    if depth > 60:
        return
    try:
        state = node.getState()
        # What is not shown holds nothing shown; skipping it keeps the walk short.
        if depth > 1 and not state.contains(pyatspi.STATE_SHOWING):
            return
        if node.getRoleName() == role and node.name == name and state.contains(pyatspi.STATE_SHOWING):
            yield node
        children = [node.getChildAtIndex(i) for i in range(node.childCount)]
    except Exception as error:
        raise TreeChanged() from error
    for child in children:
        if child is None:
            raise TreeChanged()
        yield from matches(child, role, name, depth + 1)


def main():
    if len(sys.argv) not in (4, 5):
        print(__doc__, file=sys.stderr)
        return 2
    application, role, name = sys.argv[1:4]
    wanted = int(sys.argv[4]) if len(sys.argv) == 5 else 0
    for app in program_nodes(application):
        try:
            # The n-th match counts every match before it, so a walk that lost a part of the tree
            # would name another control: such a walk finds nothing, and the caller looks again.
            found = next((node for n, node in enumerate(matches(app, role, name)) if n == wanted), None)
            if found is None:
                continue
            box = found.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            state = found.getState()
        except Exception:  # TreeChanged, or the control went away since
            return 1
        print(box.x, box.y, box.width, box.height,
              "checked" if state.contains(pyatspi.STATE_CHECKED) else "unchecked",
              "focused" if state.contains(pyatspi.STATE_FOCUSED) else "unfocused")
        return 0
    return 1


if __name__ == "__main__":
    sys.exit(main())
