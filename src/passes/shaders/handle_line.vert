#version 100
precision mediump float;
uniform mat4 uMatrix;
uniform float uScale;
attribute vec4 aPosition;
varying float t;

// uScale is the line's height in metres: t counts tenths of a metre up from the floor.
void main() {
    gl_Position = uMatrix * aPosition;
    t = aPosition.y * 10.0 * uScale;
}
