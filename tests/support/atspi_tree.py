#!/usr/bin/python3
"""Prints what a screen reader hears of one application over AT-SPI: every node of its
accessibility tree as "depth<TAB>role<TAB>name<TAB>description", once the application with the
given process id shows a window. Exits 2 when the application does not appear in time."""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def find_application(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is not None and app.get_process_id() == pid and app.get_child_count() > 0:
                return app
        except gi.repository.GLib.Error:
            continue
    return None


def walk(node, depth, out):
    if node is None or depth > 64:
        return
    try:
        role = node.get_role_name()
        name = node.get_name() or ""
        description = node.get_description() or ""
        count = node.get_child_count()
    except gi.repository.GLib.Error:
        return
    out.append("%d\t%s\t%s\t%s" % (depth, role, name.replace("\n", " "), description.replace("\n", " ")))
    for i in range(count):
        walk(node.get_child_at_index(i), depth + 1, out)


def main():
    pid = int(sys.argv[1])
    deadline = time.monotonic() + float(sys.argv[2] if len(sys.argv) > 2 else 20)
    while time.monotonic() < deadline:
        app = find_application(pid)
        if app is not None:
            out = []
            walk(app, 0, out)
            print("\n".join(out))
            return 0
        time.sleep(0.2)
    return 2


if __name__ == "__main__":
    sys.exit(main())
