#version 100
precision mediump float;
uniform mat4 uMatrix;
uniform float uSize;
uniform float uScale;
attribute vec4 aPosition;
attribute vec3 aDirection;

// The arrowhead grows with the scale and moves out along its direction to the ring's edge.
void main() {
    vec4 position = aPosition * vec4(uScale, 1.0, uScale, 1.0) + vec4(aDirection * uSize, 0.0);
    gl_Position = uMatrix * position;
}
