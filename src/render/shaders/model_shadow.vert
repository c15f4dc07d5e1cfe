uniform mat4 uLightMatrix_@;
uniform mat4 uGlobalLightMatrix_@;
varying vec3 vShadowPosition_@;
varying vec3 vGlobalShadowPosition_@;
