// Reading the depth that the normal-depth program packs: 1 - window depth over four 8-bit
// channels, finest in red. A texel that nothing was drawn on, (0, 0, 0, 0), reads as depth 1.
float unpack_depth(vec4 texel) {
    return 1.0 - dot(texel, vec4(1.0 / (256.0 * 256.0 * 256.0), 1.0 / (256.0 * 256.0),
                                  1.0 / 256.0, 1.0));
}

// A distance-like depth that grows with the window depth: 0 stays 0, the far plane gives 1 + far.
float linearDepth(float depth, float near, float far) {
    if (depth == 0.0) return 0.0;
    return 1.0 + 2.0 * near * far / (far + near - depth * (far - near));
}
