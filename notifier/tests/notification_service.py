#!/usr/bin/python3
"""A notification service for the tests: owns org.freedesktop.Notifications
on the session bus, records every call as a JSON line and answers each
notification as told.

  notification_service.py RECORD ANSWER [--replace]

Every call is recorded with the service's process id, so that the calls of
a service started in another's place are told apart. With --replace it
takes the name from the service that owns it (each one lets it go); one
whose name was taken stays on the bus, says "name lost", and still answers
commands. Commands on standard input, one a line, each acknowledged with
"sent" once its signals are on the bus: "action ID" (the user chooses the
"unlock" action of notification ID, and it closes).

ANSWER: "close" (the user dismisses it), "action" (the user chooses the
"unlock" action, and the notification closes), "forged-action" (another
connection on the bus sends the caller an "unlock" ActionInvoked of that
notification, then the user dismisses it), "wrong-signature" (the service
sends an "unlock" ActionInvoked with an argument too many, then the user
dismisses it), "keep" (nobody answers: it stays until withdrawn). Prints
"ready" once the name is owned.
"""
import json
import os
import sys

from gi.repository import Gio, GLib

INTERFACE = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"
XML = f"""
<node>
  <interface name="{INTERFACE}">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{{sv}}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  </interface>
</node>"""

record_path, answer = sys.argv[1], sys.argv[2]
replace = sys.argv[3:] == ["--replace"]
loop = GLib.MainLoop()
next_id = [1]
bus = [None]
owned = [False]


def record(entry):
    entry["service"] = os.getpid()
    with open(record_path, "a", encoding="utf-8") as record_file:
        record_file.write(json.dumps(entry, ensure_ascii=False) + "\n")


def emit(connection, name, signature, values):
    connection.emit_signal(None, PATH, INTERFACE, name, GLib.Variant(signature, values))


def forge(caller, notification_id):
    """From a connection of its own, straight to the caller; the ping that
    follows returns once the caller has taken the forgery in."""
    address = Gio.dbus_address_get_for_bus_sync(Gio.BusType.SESSION, None)
    forger = Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)
    forger.emit_signal(caller, PATH, INTERFACE, "ActionInvoked", GLib.Variant("(us)", (notification_id, "unlock")))
    try:
        forger.call_sync(caller, "/", "org.freedesktop.DBus.Peer", "Ping", None, None, Gio.DBusCallFlags.NONE,
                         10000, None)
    except GLib.Error:
        pass  # the caller took the forgery for the answer and has gone
    forger.close_sync(None)


def answer_later(connection, caller, notification_id):
    if answer == "keep":
        return

    def send():
        if answer == "action":
            emit(connection, "ActionInvoked", "(us)", (notification_id, "unlock"))
        elif answer == "wrong-signature":
            emit(connection, "ActionInvoked", "(usu)", (notification_id, "unlock", 0))
        elif answer == "forged-action":
            forge(caller, notification_id)
        emit(connection, "NotificationClosed", "(uu)", (notification_id, 2))
        return False

    GLib.timeout_add(50, send)


def on_call(connection, sender, path, interface, method, parameters, invocation):
    if method == "Notify":
        app_name, replaces_id, icon, summary, body, actions, hints, timeout = parameters.unpack()
        notification_id = next_id[0]
        next_id[0] += 1
        record({"method": "Notify", "id": notification_id, "app_name": app_name, "replaces_id": replaces_id,
                "icon": icon,
                "summary": summary, "body": body, "actions": actions, "hints": hints,
                "expire_timeout": timeout})
        invocation.return_value(GLib.Variant("(u)", (notification_id,)))
        answer_later(connection, sender, notification_id)
    elif method == "CloseNotification":
        record({"method": "CloseNotification", "id": parameters.unpack()[0]})
        invocation.return_value(None)
    elif method == "GetCapabilities":
        invocation.return_value(GLib.Variant("(as)", (["actions", "body"],)))
    else:
        invocation.return_value(GLib.Variant("(ssss)", ("recorder", "orsel tests", "1", "1.2")))


def on_command(_source, _condition):
    line = sys.stdin.readline()
    if not line:
        return False
    words = line.split()
    if len(words) == 2 and words[0] == "action":
        notification_id = int(words[1])
        emit(bus[0], "ActionInvoked", "(us)", (notification_id, "unlock"))
        emit(bus[0], "NotificationClosed", "(uu)", (notification_id, 2))
        bus[0].flush_sync(None)
    print("sent", flush=True)
    return True


def on_bus(connection, _name):
    bus[0] = connection
    node = Gio.DBusNodeInfo.new_for_xml(XML)
    connection.register_object(PATH, node.interfaces[0], on_call, None, None)


def on_name(_connection, _name):
    owned[0] = True
    print("ready", flush=True)


def on_lost(_connection, _name):
    print("name lost", flush=True)
    # Taken by another: still on the bus, as a service replaced may be.
    if not owned[0]:
        loop.quit()


flags = Gio.BusNameOwnerFlags.DO_NOT_QUEUE | Gio.BusNameOwnerFlags.ALLOW_REPLACEMENT
if replace:
    flags |= Gio.BusNameOwnerFlags.REPLACE
GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_command)
Gio.bus_own_name(Gio.BusType.SESSION, INTERFACE, flags, on_bus, on_name, on_lost)
loop.run()
