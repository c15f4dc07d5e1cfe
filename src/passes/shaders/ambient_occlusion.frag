#version 100
precision highp float;
uniform float uRadius;
uniform float uBias;
uniform float uIntensity;
uniform float uContrast;
uniform mat4 uInverseProjection;
uniform float uFov;
uniform float uNear;
uniform float uFar;
uniform float uWidth;
uniform float uHeight;
uniform sampler2D uNormalTexture;
uniform sampler2D uDepthTexture;
varying vec2 vTexCoord;

#include "packed_depth.glsl"

const int sampleCount = 12;
const float spiralTurns = 10.0;
const float PI = 3.14159265;

float depthAt(vec2 uv) {
    return linearDepth(unpack_depth(texture2D(uDepthTexture, uv)), uNear, uFar);
}

// The point under a screen position, in the frame in which the normals below are given.
vec3 position(vec2 p) {
    float d = depthAt(p);
    vec4 v = uInverseProjection * vec4(2.0 * p.x - 1.0, 1.0 - 2.0 * p.y, 2.0 * d - 1.0, 1.0);
    return v.xyz * v.w;
}

// Tap k on a spiral of ten turns, turned by `spin` radians, within the unit disk.
vec2 tapLocation(int k, float spin) {
    float alpha = (0.5 + float(k)) / float(sampleCount);
    float angle = alpha * (spiralTurns * 2.0 * PI) + spin;
    return alpha * vec2(cos(angle), sin(angle));
}

float rand(vec2 uv) {
    return fract(sin(dot(uv, vec2(12.9898, 78.233))) * 43758.5453);
}

// White where nothing occludes the pixel, darker grey the more its neighbours rise over it.
void main() {
    vec2 uv = vTexCoord;
    float spin = rand(uv);
    vec3 n = normalize(texture2D(uNormalTexture, uv).rgb * 2.0 - 1.0);
    n.y = -n.y;
    n = -n;
    float d = depthAt(uv);
    vec3 p = position(uv);
    float radius = uRadius / (d * tan(uFov / 2.0));
    float sum = 0.0;
    for (int k = 0; k < sampleCount; ++k) {
        vec3 w = position(uv + radius * tapLocation(k, spin)) - p;
        sum += max(0.0, dot(w, n) - d * uBias) / (dot(w, w) + 0.0000001);
    }
    sum *= 2.0 * uIntensity / float(sampleCount);
    sum *= 0.5;
    float value = min(1.0, max(0.0, 1.0 - sum));
    gl_FragColor = vec4(value, value, value, 1.0);
}
