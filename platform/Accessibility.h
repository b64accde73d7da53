#pragma once

namespace platform {

// Makes the program's labels and group boxes readable by assistive technology: a label is
// read by its caption, a group box by its title, and either, where it paints a colour of
// its own, is described by that colour ("red 140, green 70, blue 0"). The texts are made
// when a screen reader asks, so changing a colour costs nothing extra.
void InstallAccessibility();

} // namespace platform
