#version 100
precision mediump float;
uniform mat4 uViewProjectionMatrix;
uniform mat4 uModelMatrix;
attribute vec4 aPosition;

void main() {
    gl_Position = uViewProjectionMatrix * uModelMatrix * aPosition;
}
