#version 100
attribute vec4 aPosition;
attribute vec4 aColor;
varying vec4 vColor;

// The strip lies in the plane z = 0 of normalized device coordinates.
void main() {
    vColor = aColor;
    gl_Position = aPosition;
}
