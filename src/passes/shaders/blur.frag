#version 100
// @defines
precision mediump float;
#if defined(DEPTH_AWARE) && defined(GL_FRAGMENT_PRECISION_HIGH)
// Depths a few millimetres apart must stay apart, which 16-bit floats cannot keep.
precision highp float;
#endif
uniform sampler2D uTexture;
uniform vec2 uPixelOffset;
uniform vec4 uWeights;
varying vec2 vTexCoord;

#ifdef DEPTH_AWARE
uniform sampler2D uDepthTexture;
uniform float uNear;
uniform float uFar;

#include "packed_depth.glsl"

float depthAt(vec2 uv) {
    return linearDepth(unpack_depth(texture2D(uDepthTexture, uv)), uNear, uFar);
}
#endif

// One pass of the seven-tap binomial blur along uPixelOffset. The depth-aware blur leaves out the
// taps that lie on another surface than the centre and weighs the rest up.
void main() {
    vec2 uv = vTexCoord;
#ifdef DEPTH_AWARE
    float centre = depthAt(uv);
#endif
    float weight = uWeights[0];
    vec4 colour = uWeights[0] * texture2D(uTexture, uv);
    for (int i = 1; i <= 3; ++i) {
        for (int side = 0; side < 2; ++side) {
            vec2 tap = uv + (side == 0 ? 1.0 : -1.0) * float(i) * uPixelOffset;
#ifdef DEPTH_AWARE
            if (abs(depthAt(tap) - centre) >= 0.02) continue;
#endif
            colour += uWeights[i] * texture2D(uTexture, tap);
            weight += uWeights[i];
        }
    }
    gl_FragColor = colour / weight;
}
