// A depth in 0..1 spread over the four channels of an 8-bit colour, coarsest in alpha. It comes
// back as dot(colour, vec4(1.0 / (256.0 * 256.0 * 256.0), 1.0 / (256.0 * 256.0), 1.0 / 256.0, 1.0)).
vec4 packDepth(float depth) {
    vec4 f = fract(depth * vec4(256.0 * 256.0 * 256.0, 256.0 * 256.0, 256.0, 1.0));
    return f - f.xxyz * vec4(0.0, 1.0 / 256.0, 1.0 / 256.0, 1.0 / 256.0);
}
