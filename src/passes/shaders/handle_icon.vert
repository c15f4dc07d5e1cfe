#version 100
precision mediump float;
uniform mat4 uMatrix;
attribute vec4 aPosition;
attribute vec4 aColor;
varying vec4 vColor;

void main() {
    vColor = aColor;
    gl_Position = uMatrix * aPosition;
}
