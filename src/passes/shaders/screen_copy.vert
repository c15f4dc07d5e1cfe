#version 100
uniform mat4 uCorrection;
attribute vec4 aPosition;
attribute vec2 aTexCoord;
varying vec2 vTexCoord;

// The position as a row vector: the transposed correction applies.
void main() {
    vTexCoord = aTexCoord;
    gl_Position = aPosition * uCorrection;
}
