#version 100
attribute vec4 aPosition;
attribute vec2 aTexCoord;
varying vec2 vTexCoord;

// The full-screen quad, passed through.
void main() {
    vTexCoord = aTexCoord;
    gl_Position = aPosition;
}
