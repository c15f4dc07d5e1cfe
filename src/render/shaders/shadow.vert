#version 100
uniform mat4 uModelMatrix;
uniform mat4 uCameraMatrix;  // projection times view
uniform mat3 uTextureMatrix;
attribute vec4 aPosition;
attribute vec2 aTexCoord;
varying vec2 vTexCoord;

void main() {
    vTexCoord = (uTextureMatrix * vec3(aTexCoord, 1.0)).xy;
    gl_Position = uCameraMatrix * uModelMatrix * aPosition;
}
