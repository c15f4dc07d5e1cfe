#version 100
// @defines
uniform mat4 uCameraProjection;
uniform mat4 uCameraMatrix;
uniform mat4 uModelMatrix;
uniform mat3 uTextureMatrix;
attribute vec4 aPosition;
attribute vec3 aNormal;
attribute vec2 aTexCoord;
attribute vec4 aColor;  // COLOR_0, white where the primitive has none
varying vec3 vPosition;
varying vec3 vGlobalPosition;
varying vec4 vNormalCamera;
varying vec2 vTexCoord;
varying vec4 vColor;
#ifdef SHADOWS
uniform mat4 uLightMatrix_0;
uniform mat4 uGlobalLightMatrix_0;
varying vec3 vShadowPosition_0;
varying vec3 vGlobalShadowPosition_0;
#endif

void main() {
    vec4 world = uModelMatrix * aPosition;
    vec4 p = uCameraMatrix * world;
    vPosition = p.xyz / p.w;
    vGlobalPosition = world.xyz;
    vNormalCamera = normalize(uCameraMatrix * normalize(uModelMatrix * vec4(aNormal, 0.0)));
    vTexCoord = (uTextureMatrix * vec3(aTexCoord, 1.0)).xy;
    vColor = aColor;
#ifdef SHADOWS
    vShadowPosition_0 = (uLightMatrix_0 * world).xyz;
    vGlobalShadowPosition_0 = (uGlobalLightMatrix_0 * world).xyz;
#endif
    gl_Position = uCameraProjection * p;
}
