#version 100
uniform mat4 uCameraProjection;
uniform mat4 uCameraMatrix;
uniform mat4 uModelMatrix;
attribute vec4 aPosition;
attribute vec2 aTexCoord;
varying vec2 vTexCoord;

void main() {
    vTexCoord = aTexCoord;
    gl_Position = uCameraProjection * uCameraMatrix * uModelMatrix * aPosition;
}
