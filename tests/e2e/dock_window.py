#!/usr/bin/python3
"""dock_window.py EDGE THICKNESS: a panel as a desktop's taskbar is one: a
dock window along the screen's EDGE (top, bottom, left or right), THICKNESS
pixels deep, that reserves its room with _NET_WM_STRUT_PARTIAL (and the older
_NET_WM_STRUT). Prints "ready" once the window is mapped, then stays until
it is killed."""
import sys

from Xlib import X, Xatom, display

edge, thickness = sys.argv[1], int(sys.argv[2])
d = display.Display()
screen = d.screen()
width, height = screen.width_in_pixels, screen.height_in_pixels
# x, y, w, h of the panel, and its strut: left, right, top, bottom, then the
# start and end of each edge's stretch.
geometry = {
    "top": ((0, 0, width, thickness), [0, 0, thickness, 0, 0, 0, 0, 0, 0, width - 1, 0, 0]),
    "bottom": ((0, height - thickness, width, thickness),
               [0, 0, 0, thickness, 0, 0, 0, 0, 0, 0, 0, width - 1]),
    "left": ((0, 0, thickness, height), [thickness, 0, 0, 0, 0, height - 1, 0, 0, 0, 0, 0, 0]),
    "right": ((width - thickness, 0, thickness, height),
              [0, thickness, 0, 0, 0, 0, 0, height - 1, 0, 0, 0, 0]),
}
(x, y, w, h), strut = geometry[edge]
window = screen.root.create_window(x, y, w, h, 0, screen.root_depth, X.InputOutput,
                                   X.CopyFromParent, background_pixel=screen.black_pixel,
                                   override_redirect=False)
atom = d.intern_atom
window.change_property(atom("_NET_WM_WINDOW_TYPE"), Xatom.ATOM, 32,
                       [atom("_NET_WM_WINDOW_TYPE_DOCK")])
window.change_property(atom("_NET_WM_STRUT_PARTIAL"), Xatom.CARDINAL, 32, strut)
window.change_property(atom("_NET_WM_STRUT"), Xatom.CARDINAL, 32, strut[:4])
window.set_wm_name("panel")
window.map()
d.sync()
print("ready", flush=True)
while True:
    d.next_event()
