"""The running programs of a name on the accessibility bus, for the test helpers beside this file."""
import pyatspi


def program_nodes(application):
    """Yields the root node of every running program registered under that application name."""
    desktop = pyatspi.Registry.getDesktop(0)
    # The first count can come from a stale cache right after an application registered.
    count = max(desktop.childCount, desktop.childCount)
    for index in range(count):
        app = desktop.getChildAtIndex(index)
        if app is not None and app.name == application:
            yield app
