#pragma once

/// The units of the system and the factors between them. Documents and catalogue records give
/// lengths in centimetres and angles in degrees; everything built from them is in metres and
/// radians. Constants only, for any thread.
namespace kv::util {

/// Pi in double precision, for conversions that round once, at the end.
constexpr double kPi = 3.14159265358979323846;
/// Pi rounded to single precision, for float formulas whose results are kept as they are.
constexpr float kPiFloat = 3.1415927f;
/// A full turn in radians, rounded to single precision.
constexpr float kFullTurn = 6.2831855f;
static_assert(kFullTurn == 2 * kPiFloat, "doubling a float is exact");

/// Radians per degree, rounded to single precision. The document readers and the design geometry
/// multiply by exactly this factor. The product differs from `toRadians` in the last bit for some
/// angles, and light directions, area texture coordinates and opening volumes depend on it, so
/// both stay.
constexpr float kDegreesToRadians = 0.017453292f;
/// Degrees per radian, rounded to single precision: angles that the geometry writes back into the
/// design.
constexpr float kRadiansToDegrees = 57.295776f;

/// Degrees to radians computed in double and rounded once: the turns of the scene and cameras.
constexpr float toRadians(float degrees) {
    return static_cast<float>(degrees * kPi / 180);
}

constexpr float toDegrees(float radians) {
    return static_cast<float>(radians * 180.0 / kPi);
}

/// The JSON text and the catalogue records measure lengths in centimetres; the scene, the design
/// model and everything built from them in metres.
constexpr float kCentimetresPerMetre = 100;

/// Both document formats give the texture scale of an area in per cent: 100 draws the texture at
/// its own size.
constexpr float kPerCent = 100;

}  // namespace kv::util
