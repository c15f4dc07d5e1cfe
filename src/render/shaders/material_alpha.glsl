// The material colour of the inspection programs, and their cut-out test: a fragment whose alpha
// times the transparency is below one half leaves a hole.
vec4 materialColour(vec4 colour, bool textureEnabled, sampler2D map, vec2 uv,
                    float transparency) {
    vec4 m = colour;
    if (textureEnabled) m *= texture2D(map, uv);
    if (m.a * transparency < 0.5) discard;
    return m;
}
