#!/usr/bin/python3
"""A StatusNotifierItem host as a panel would be, on the session bus it is given: it owns the
StatusNotifierWatcher, says that a host is registered, and notes the items that register. It prints
"ready" once it owns the watcher's name and "registered <service>" for each item. For every line
read on stdin it prints the menu of the last item, as the host would fetch it (dbusmenu GetLayout),
as one line of JSON: {"id", "properties", "children"}, with the properties as D-Bus gave them.
  status_notifier_host.py"""
import json
import sys

from gi.repository import Gio, GLib

WATCHER = "org.kde.StatusNotifierWatcher"
WATCHER_XML = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>
"""


class Host:
    def __init__(self, bus):
        self.bus = bus
        self.items = []  # (bus name, object path)

    def on_call(self, connection, sender, path, interface, method, parameters, invocation):
        if method == "RegisterStatusNotifierItem":
            service = parameters.unpack()[0]
            # An item names either its bus name or its object path on the caller's connection.
            if service.startswith("/"):
                self.items.append((sender, service))
            else:
                self.items.append((service, "/StatusNotifierItem"))
            print("registered %s" % service, flush=True)
        invocation.return_value(None)

    def on_property(self, connection, sender, path, interface, name):
        if name == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", [service for service, _ in self.items])
        if name == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", True)
        return GLib.Variant("i", 0)

    def call(self, service, path, interface, method, arguments, reply):
        return self.bus.call_sync(service, path, interface, method, arguments, GLib.VariantType(reply),
                                  Gio.DBusCallFlags.NONE, 10000, None).unpack()

    def menu(self):
        service, item_path = self.items[-1]
        menu_path = self.call(service, item_path, "org.freedesktop.DBus.Properties", "Get",
                              GLib.Variant("(ss)", ("org.kde.StatusNotifierItem", "Menu")), "(v)")[0]
        layout = self.call(service, menu_path, "com.canonical.dbusmenu", "GetLayout",
                           GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))")[1]
        return node(layout)


def node(layout):
    identifier, properties, children = layout
    return {"id": identifier, "properties": properties, "children": [node(child) for child in children]}


def main():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    host = Host(bus)
    interface = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML).interfaces[0]
    bus.register_object("/StatusNotifierWatcher", interface, host.on_call, host.on_property, None)
    loop = GLib.MainLoop()

    def acquired(*_):
        print("ready", flush=True)

    def lost(*_):
        print("the watcher's name is taken", file=sys.stderr, flush=True)
        loop.quit()

    Gio.bus_own_name_on_connection(bus, WATCHER, Gio.BusNameOwnerFlags.NONE, acquired, lost)

    def request(channel, condition):
        if sys.stdin.readline() == "":
            loop.quit()
            return False
        try:
            print(json.dumps(host.menu(), default=str), flush=True)
        except (GLib.Error, IndexError) as error:
            print("no menu: %s" % error, flush=True)
        return True

    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP, request)
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
