#!/usr/bin/python3
"""Acts on a shown control of the running program over the accessibility bus, as a screen reader
does: performs one of its actions ("Press", "Toggle", ...) or replaces its text through its
EditableText interface, or reads which of the states enabled and showing it reports now ("states
enabled,showing"). Prints "done" once the program took the call. With --hold it first finds the
control, prints "found", and acts only when a line arrives on its standard input: it then holds the
control as a screen reader that found it earlier does, whatever shows meanwhile.
Exits with 1 while no shown control has that role and name, with 3 when the control does not offer
the action or interface.
  act_on_control.py [--hold] <application> <role> <name> action <action name>
  act_on_control.py [--hold] <application> <role> <name> text <new text>
  act_on_control.py [--hold] <application> <role> <name> states -"""
import sys

import pyatspi

from find_control import TreeChanged, matches
from program_nodes import program_nodes


def find(application, role, name):
    """The first shown control of the program with that role and name, or None."""
    for app in program_nodes(application):
        try:
            found = next(matches(app, role, name), None)
        except TreeChanged:
            return None
        if found is not None:
            return found
    return None


def act(control, kind, argument):
    if kind == "states":
        state = control.getState()
        held = [name for name, bit in (("enabled", pyatspi.STATE_ENABLED), ("showing", pyatspi.STATE_SHOWING))
                if state.contains(bit)]
        print("states " + ",".join(held), flush=True)
        return True
    if kind == "action":
        actions = control.queryAction()
        names = [actions.getName(i) for i in range(actions.nActions)]
        if argument not in names:
            return False
        actions.doAction(names.index(argument))
        return True
    control.queryEditableText().setTextContents(argument)
    return True


def main():
    arguments = sys.argv[1:]
    hold = arguments[:1] == ["--hold"]
    if hold:
        arguments = arguments[1:]
    if len(arguments) != 5 or arguments[3] not in ("action", "text", "states"):
        print(__doc__, file=sys.stderr)
        return 2
    application, role, name, kind, argument = arguments
    control = find(application, role, name)
    if control is None:
        return 1
    if hold:
        print("found", flush=True)
        sys.stdin.readline()
    try:
        if not act(control, kind, argument):
            return 3
    except NotImplementedError:
        return 3
    print("done", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
