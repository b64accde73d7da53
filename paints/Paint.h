#pragma once

#include "colour/Reflectance.h"

#include <optional>
#include <span>
#include <string_view>

// Real paints: the tubes of a set with their measured optical constants, as the Kubelka-Munk
// model uses them. The embedded sets are in paints/Sets.h.
namespace paints {

// Saunderson's correction for the surface of a paint film: light reflected at the film's
// surface (`external`, k1) and reflected back into it from inside (`internal`, k2), between
// the film's internal reflectance and what an instrument (or an eye) measures.
struct Surface {
    double external = 0.0;
    double internal = 0.0;
};

// (Inline: the model's inner loop calls it for every band of every mixture.)
inline double MeasuredFromInternal(double internal, const Surface& surface) {
    const double k1 = surface.external;
    const double k2 = surface.internal;
    return k1 + (1.0 - k1) * (1.0 - k2) * internal / (1.0 - k2 * internal);
}

inline double InternalFromMeasured(double measured, const Surface& surface) {
    const double k1 = surface.external;
    const double k2 = surface.internal;
    return (measured - k1) / (1.0 - k1 - k2 + k2 * measured);
}

// A tube of paint: its absorption K and scattering S a band, for a film that hides its ground,
// relative to its set's reference white (whose S is 1 in every band).
struct Paint {
    std::string_view key;     // the measurements' own name ("UltramarineBlue", "cold yellow")
    std::string_view name;    // as a painter reads it ("ultramarine blue")
    std::string_view pigment; // its Colour Index name ("PB29"), empty when not known
    bool white = false;       // a white goes last in a recipe
    colour::Spectrum k{};
    colour::Spectrum s{};
};

// A set of tubes measured together, with where the measurements come from.
struct PaintSet {
    std::string_view name;    // "acrylics", as the command line takes it
    std::string_view title;   // a line saying what the set is
    std::string_view credit;  // the source, credited as its licence asks
    std::string_view licence; // "CC0 1.0", "CC BY 4.0"
    Surface surface;
    std::span<const Paint> paints;
};

// Whether two tube or set names are the same, ignoring case, spaces, hyphens and underscores
// ("Yellow-Oxide", "yellowoxide" and "yellow_oxide" are one tube).
bool SameName(std::string_view first, std::string_view second);

// The index in `set` of the tube named `name`, by its shown name or its measurements' key.
std::optional<int> FindTube(const PaintSet& set, std::string_view name);

} // namespace paints
