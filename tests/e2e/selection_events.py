#!/usr/bin/python3
"""Listens on the accessibility bus for what a screen reader hears when a choice changes: prints
"listening" once registered, then one line per state-changed:selected event of the program,
"<role>|<name>|<1 when selected, else 0>", until its standard input closes.
  selection_events.py <application>"""
import sys
import threading

import pyatspi


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    application = sys.argv[1]

    def heard(event):
        try:
            if event.host_application.name != application:
                return
            print("%s|%s|%d" % (event.source.getRoleName(), event.source.name, event.detail1), flush=True)
        except Exception:  # an element that went away before it could be named
            pass

    pyatspi.Registry.registerEventListener(heard, "object:state-changed:selected")

    def stop_when_told():
        sys.stdin.read()
        pyatspi.Registry.stop()

    threading.Thread(target=stop_when_told, daemon=True).start()
    print("listening", flush=True)
    pyatspi.Registry.start()
    return 0


if __name__ == "__main__":
    sys.exit(main())
