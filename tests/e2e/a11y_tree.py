#!/usr/bin/python3
"""a11y_tree.py WHAT TITLE [ROLE]: what a screen reader finds through AT-SPI
in the window of the running editor ("velmark") whose name is TITLE and, if
given, whose role is ROLE ("dialog", or "alert" for a message box), waiting
up to 20 s for it. One line per control on the screen, the controls inside
a container (a group box) after it, tab-separated; the window itself comes
first.
  names:   ROLE  NAME  VALUE-OR-DESCRIPTION
  extents: X  Y  WIDTH  HEIGHT  ROLE  NAME   (screen pixels)
  members: CONTAINER-NAME  ROLE  NAME        (only controls inside a group)
Line breaks in a text become blanks. Exits 1 when no such window appears."""
import sys
import time

import pyatspi

what, title = sys.argv[1], sys.argv[2]
wanted_role = sys.argv[3] if len(sys.argv) > 3 else None
CONTROLS = {"push button", "check box", "text", "combo box", "list", "slider", "label", "panel"}


def find_window():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is None or app.name != "velmark":
            continue
        for j in range(app.childCount):
            window = app.getChildAtIndex(j)
            if window is not None and window.name == title and \
                    wanted_role in (None, window.getRoleName()) and \
                    window.getState().contains(pyatspi.STATE_SHOWING):
                return window
    return None


def value_of(acc):
    try:
        return acc.queryText().getText(0, -1)
    except NotImplementedError:
        pass
    return acc.description or ""


def one_line(text):
    return " ".join(text.split("\n"))


def line(acc, container=None):
    role = acc.getRoleName()
    name = one_line(acc.name)
    if what == "members":
        return f"{one_line(container.name)}\t{role}\t{name}"
    if what == "names":
        return f"{role}\t{name}\t{one_line(value_of(acc))}"
    e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return f"{e.x}\t{e.y}\t{e.width}\t{e.height}\t{role}\t{name}"


def controls(container):
    """(control, its container) for each control inside `container`."""
    for i in range(container.childCount):
        child = container.getChildAtIndex(i)
        if child is not None and child.getRoleName() in CONTROLS and \
                child.getState().contains(pyatspi.STATE_SHOWING):
            yield child, container
            if child.getRoleName() == "panel":
                yield from controls(child)


deadline = time.time() + 20
window = find_window()
while window is None and time.time() < deadline:
    time.sleep(0.2)
    window = find_window()
if window is None:
    print(f"no window named {title!r} of velmark", file=sys.stderr)
    sys.exit(1)
if what != "members":
    print(line(window))
for control, container in controls(window):
    if what != "members" or container is not window:
        print(line(control, container))
