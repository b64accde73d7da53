"""Reading the program through the accessibility tree, as a screen reader does."""

import pyatspi

from harness import Rect
from program import MIX_LABEL_PLACES


def is_showing(accessible):
    return accessible.getState().contains(pyatspi.STATE_SHOWING)


def extents(accessible):
    """The node's rectangle in screen coordinates (its Component interface)."""
    box = accessible.get_extents(pyatspi.DESKTOP_COORDS)
    return Rect(box.x, box.y, box.width, box.height)


def slider_value(accessible):
    """The slider's position (its Value interface)."""
    return int(accessible.get_current_value())


def find_accessible(root, role, name):
    """The one node under `root` with this role and name."""
    found = pyatspi.findAllDescendants(root, lambda node: node.getRole() == role and node.name == name)
    if len(found) != 1:
        raise AssertionError(f"expected one {role} named {name!r}, found {len(found)}")
    return found[0]


def mix_labels(mix_box):
    """{label name: caption} of the "MIX" box's labels that are showing."""
    box = extents(mix_box)
    shown = {}
    for index in range(mix_box.childCount):
        label = mix_box.getChildAtIndex(index)
        if not is_showing(label):
            continue
        place = extents(label)
        name = MIX_LABEL_PLACES.get((place.x - box.x, place.y - box.y), f"label at {place}")
        shown[name] = label.name
    return shown


def control_at(root, role, client, control):
    """The one node under `root` with this role that covers the `control` rectangle (in
    client coordinates) of the client area `client` (on the screen): for controls that
    have no name, such as sliders."""
    on_screen = Rect(client.x + control.x, client.y + control.y, control.width, control.height)
    found = pyatspi.findAllDescendants(
        root, lambda node: node.getRole() == role and extents(node) == on_screen
    )
    if len(found) != 1:
        raise AssertionError(f"expected one {role} at {on_screen}, found {len(found)}")
    return found[0]
