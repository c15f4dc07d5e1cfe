#version 100
precision mediump float;
uniform vec4 uMaterialColor;
uniform float uAlphaCutoff;
uniform bool uTextureEnabled;
uniform sampler2D uTexture;
varying vec2 vTexCoord;

#include "alpha_cutoff.glsl"

// Only depth is written; parts that are mostly transparent cast no shadow.
void main() {
    vec4 m = uMaterialColor;
    if (uTextureEnabled) m *= texture2D(uTexture, vTexCoord);
    cutOut(m.a, uAlphaCutoff, 0.7);
    gl_FragColor = vec4(0.0);
}
