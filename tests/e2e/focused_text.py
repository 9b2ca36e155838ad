#!/usr/bin/python3
"""Prints the text of the running program's editable field that has the keyboard focus, as the
program holds it. Exits with 1 while no shown field has the focus.
  focused_text.py <application>"""
import sys

import pyatspi

from program_nodes import program_nodes


def focused_text(node, depth=0):
    if node is None or depth > 60:
        return None
    try:
        state = node.getState()
        if depth > 1 and not state.contains(pyatspi.STATE_SHOWING):
            return None
        if state.contains(pyatspi.STATE_FOCUSED) and state.contains(pyatspi.STATE_EDITABLE):
            return node.queryText().getText(0, -1)
        children = [node.getChildAtIndex(i) for i in range(node.childCount)]
    except Exception:  # a node that went away while we looked
        return None
    for child in children:
        found = focused_text(child, depth + 1)
        if found is not None:
            return found
    return None


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    for app in program_nodes(sys.argv[1]):
        text = focused_text(app)
        if text is not None:
            sys.stdout.write(text)
            return 0
    return 1


if __name__ == "__main__":
    sys.exit(main())
