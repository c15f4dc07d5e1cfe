#include "alpha_cutoff.glsl"

uniform float uAlphaCutoff;

// The material colour of the inspection programs, and their cut-out test: a fragment whose alpha
// times the transparency is below one half, or below the cutoff of a cut-out material, leaves a
// hole.
vec4 materialColour(vec4 colour, bool textureEnabled, sampler2D map, vec2 uv,
                    float transparency) {
    vec4 m = colour;
    if (textureEnabled) m *= texture2D(map, uv);
    m.a = cutOut(m.a * transparency, uAlphaCutoff, 0.5);
    return m;
}
