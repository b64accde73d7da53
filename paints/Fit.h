#pragma once

#include "colour/Reflectance.h"
#include "paints/Paint.h"

#include <functional>
#include <span>

// Fitting paints' Kubelka-Munk constants to measured reflectances: what tools/fit_paints runs
// on the measurements in resources/paints/ to make the embedded tables, and what the tests run
// again to hold the tables to the data.
namespace paints::fit {

// A paint's absorption and scattering while it is fitted.
struct Constants {
    colour::Spectrum k{};
    colour::Spectrum s{};
};

// The reflectance at complete hiding (R∞) of a film measured over the black and over the
// white of a contrast card, the bare black and white card read beside it: Kubelka's equations
// for a layer on a ground of known reflectance, a band at a time. Where the two readings agree
// (the film hides already), or noise leaves no layer that gives them, it is the reading over
// white.
colour::Spectrum HidingReflectance(const colour::Spectrum& overBlack,
                                   const colour::Spectrum& overWhite, const colour::Spectrum& black,
                                   const colour::Spectrum& white);

// K/S a band of a film that hides its ground and measures `measured`.
colour::Spectrum RatioOf(const colour::Spectrum& measured, const Surface& surface);

// The set's reference white: S is 1, K its K/S.
Constants ReferenceWhite(const colour::Spectrum& masstone, const Surface& surface);

// Where a tint's internal reflectance lies less than this below its white's, the paint looks
// like white there, and its scattering cannot be told from the tint: it is interpolated from
// the bands around instead.
inline constexpr double kLooksLikeWhite = 0.02;

// A colourant from its masstone and one tint with the set's white, `share` of the tint being
// the colourant by weight.
Constants FromMasstoneAndTint(const colour::Spectrum& masstone, const colour::Spectrum& tint,
                              double share, const Constants& white, const Surface& surface);

// A mixture of the paint being fitted with one already fitted.
struct Mixture {
    colour::Spectrum measured;
    double share = 0.0; // of the paint being fitted, by weight; the rest is the other paint
};

// A paint measured only in mixtures with another (a black in white): K and S by least squares.
Constants FromMixtures(std::span<const Mixture> mixtures, const Constants& other,
                       const Surface& surface);

// A paint measured alone and in mixtures with another (a second white with black): its K/S
// from the masstone, S by least squares over the mixtures.
Constants FromMasstoneAndMixtures(const colour::Spectrum& masstone,
                                  std::span<const Mixture> mixtures, const Constants& other,
                                  const Surface& surface);

// A paint measured alone whose scattering is taken from another measurement of the same pigment
// (in another oil): its K/S from the masstone, its S the other's.
Constants WithScatteringOf(const colour::Spectrum& masstone, const Constants& sibling,
                           const Surface& surface);

// The surface constants (k1 in 0 … 0.1, k2 in 0 … 0.9) that minimise `error`: a coarse grid,
// then finer grids around the best point.
Surface FitSurface(const std::function<double(const Surface&)>& error);

} // namespace paints::fit
