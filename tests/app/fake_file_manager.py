#!/usr/bin/env python3
# A stand-in for the desktop's file manager on a private session bus: owns
# org.freedesktop.FileManager1, appends every ShowItems URI to the file named by argv[1],
# and exits when that file's ".stop" sibling appears.
import os
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

log = sys.argv[1]


class FileManager(dbus.service.Object):
    @dbus.service.method("org.freedesktop.FileManager1", in_signature="ass", out_signature="")
    def ShowItems(self, uris, startup_id):
        with open(log, "a", encoding="utf-8") as f:
            for uri in uris:
                f.write(str(uri) + "\n")


DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
name = dbus.service.BusName("org.freedesktop.FileManager1", bus)
FileManager(bus, "/org/freedesktop/FileManager1")
loop = GLib.MainLoop()


def check_stop():
    if os.path.exists(log + ".stop"):
        loop.quit()
        return False
    return True


GLib.timeout_add(50, check_stop)
loop.run()
