#version 100
precision mediump float;
uniform mat4 uMatrix;
uniform float uSize;
uniform float uScale;
attribute vec4 aPosition;
varying vec2 vTexCoord;

// The unit square grown to the ring's outer radius; vTexCoord is the local point in metres.
void main() {
    gl_Position = uMatrix * (aPosition * vec4(uSize, 1.0, uSize, 1.0));
    vTexCoord = aPosition.xz * uSize;
}
