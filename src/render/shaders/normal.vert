#version 100
// @defines
uniform mat4 uCameraProjection;
uniform mat4 uCameraMatrix;
uniform mat4 uModelMatrix;
attribute vec4 aPosition;
attribute vec3 aNormal;
attribute vec2 aTexCoord;
varying vec2 vTexCoord;
varying vec4 vNormal;
varying vec4 vNormalCamera;
#ifdef USENORMALMAP
varying vec3 vPosition;
#endif

void main() {
    vTexCoord = aTexCoord;
    vNormal = uModelMatrix * vec4(aNormal, 0.0);
    vNormalCamera = uCameraMatrix * vNormal;
    vec4 p = uCameraMatrix * uModelMatrix * aPosition;
#ifdef USENORMALMAP
    vPosition = p.xyz / p.w;
#endif
    gl_Position = uCameraProjection * p;
}
