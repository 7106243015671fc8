#!/usr/bin/python3
"""A notification service for the tests: owns org.freedesktop.Notifications
on the session bus, records every call as a JSON line and answers each
notification as told.

  notification_service.py RECORD ANSWER

ANSWER: "close" (the user dismisses it), "action" (the user chooses the
"unlock" action, and the notification closes). Prints "ready" once the name
is owned.
"""
import json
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
loop = GLib.MainLoop()
next_id = [1]


def record(entry):
    with open(record_path, "a", encoding="utf-8") as record_file:
        record_file.write(json.dumps(entry, ensure_ascii=False) + "\n")


def emit(connection, name, signature, values):
    connection.emit_signal(None, PATH, INTERFACE, name, GLib.Variant(signature, values))


def answer_later(connection, notification_id):
    def send():
        if answer == "action":
            emit(connection, "ActionInvoked", "(us)", (notification_id, "unlock"))
        emit(connection, "NotificationClosed", "(uu)", (notification_id, 2))
        return False

    GLib.timeout_add(50, send)


def on_call(connection, sender, path, interface, method, parameters, invocation):
    if method == "Notify":
        app_name, replaces_id, icon, summary, body, actions, hints, timeout = parameters.unpack()
        notification_id = next_id[0]
        next_id[0] += 1
        record({"method": "Notify", "app_name": app_name, "replaces_id": replaces_id, "icon": icon,
                "summary": summary, "body": body, "actions": actions, "hints": hints,
                "expire_timeout": timeout})
        invocation.return_value(GLib.Variant("(u)", (notification_id,)))
        answer_later(connection, notification_id)
    elif method == "CloseNotification":
        record({"method": "CloseNotification", "id": parameters.unpack()[0]})
        invocation.return_value(None)
    elif method == "GetCapabilities":
        invocation.return_value(GLib.Variant("(as)", (["actions", "body"],)))
    else:
        invocation.return_value(GLib.Variant("(ssss)", ("recorder", "orsel tests", "1", "1.2")))


def on_bus(connection, _name):
    node = Gio.DBusNodeInfo.new_for_xml(XML)
    connection.register_object(PATH, node.interfaces[0], on_call, None, None)


def on_name(_connection, _name):
    print("ready", flush=True)


def on_lost(_connection, _name):
    print("name lost", flush=True)
    loop.quit()


Gio.bus_own_name(Gio.BusType.SESSION, INTERFACE, Gio.BusNameOwnerFlags.DO_NOT_QUEUE, on_bus, on_name, on_lost)
loop.run()
