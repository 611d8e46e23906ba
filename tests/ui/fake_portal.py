#!/usr/bin/python3
# A stand-in for the desktop portal on a private session bus: answers
# org.freedesktop.portal.Settings.Read("org.freedesktop.appearance", "color-scheme") with
# argv[1] (0 no preference, 1 dark, 2 light), touches argv[2] once the name is owned, and
# exits after argv[3] seconds. With argv[4], the desktop switches to that scheme argv[5]
# milliseconds (default 200) after the first question: later answers give it, and
# SettingChanged announces it. With TOKIRO_FAKE_CHOICE in the environment it also offers a file
# chooser (version 3) that answers every OpenFile with that URI ("cancel": the user cancelled)
# and appends each request's title, accept label and directory flag to TOKIRO_FAKE_CHOICE_LOG.
import os
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

scheme = int(sys.argv[1])
ready = sys.argv[2]
lifetime = float(sys.argv[3]) if len(sys.argv) > 3 else 60
switch_to = int(sys.argv[4]) if len(sys.argv) > 4 else None
switch_after = int(sys.argv[5]) if len(sys.argv) > 5 else 200


choice = os.environ.get("TOKIRO_FAKE_CHOICE")
choice_log = os.environ.get("TOKIRO_FAKE_CHOICE_LOG")


class Request(dbus.service.Object):
    @dbus.service.signal("org.freedesktop.portal.Request", signature="ua{sv}")
    def Response(self, code, results):
        pass


class Settings(dbus.service.Object):
    @dbus.service.method("org.freedesktop.DBus.Properties", in_signature="ss", out_signature="v")
    def Get(self, interface, prop):
        if choice is not None and interface == "org.freedesktop.portal.FileChooser" and prop == "version":
            return dbus.types.UInt32(3)
        raise dbus.exceptions.DBusException("no such property", name="org.freedesktop.DBus.Error.InvalidArgs")

    @dbus.service.method("org.freedesktop.portal.FileChooser", in_signature="ssa{sv}", out_signature="o",
                         sender_keyword="sender")
    def OpenFile(self, parent, title, options, sender=None):
        if choice is None:
            raise dbus.exceptions.DBusException("no chooser", name="org.freedesktop.DBus.Error.UnknownMethod")
        if choice_log:
            with open(choice_log, "a") as log:
                log.write("%s|%s|%s\n" % (title, options.get("accept_label", ""), bool(options.get("directory", False))))
        handle = "/org/freedesktop/portal/desktop/request/%s/%s" % (
            sender[1:].replace(".", "_"), options.get("handle_token", "t"))
        request = Request(bus, handle)

        def answer():
            if choice == "cancel":
                request.Response(dbus.types.UInt32(1), dbus.Dictionary({}, signature="sv"))
            else:
                request.Response(dbus.types.UInt32(0), dbus.Dictionary(
                    {"uris": dbus.Array([choice], signature="s")}, signature="sv"))
            return False
        GLib.timeout_add(50, answer)
        return dbus.ObjectPath(handle)

    @dbus.service.method("org.freedesktop.portal.Settings", in_signature="ss", out_signature="v")
    def Read(self, namespace, key):
        global switch_to
        if namespace == "org.freedesktop.appearance" and key == "color-scheme":
            answer = scheme
            if switch_to is not None:
                GLib.timeout_add(switch_after, self.switch, switch_to)
                switch_to = None
            # Portals of this era wrap the value in a second variant.
            return dbus.types.UInt32(answer, variant_level=1)
        raise dbus.exceptions.DBusException("not found", name="org.freedesktop.portal.Error.NotFound")

    def switch(self, to):
        global scheme
        scheme = to
        self.SettingChanged("org.freedesktop.appearance", "color-scheme", dbus.types.UInt32(to, variant_level=1))
        return False

    @dbus.service.signal("org.freedesktop.portal.Settings", signature="ssv")
    def SettingChanged(self, namespace, key, value):
        pass


DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
name = dbus.service.BusName("org.freedesktop.portal.Desktop", bus)
Settings(bus, "/org/freedesktop/portal/desktop")
open(ready, "w").close()
loop = GLib.MainLoop()
GLib.timeout_add(int(lifetime * 1000), loop.quit)
loop.run()
