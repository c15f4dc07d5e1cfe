uniform sampler2D uShadowMap_@;
uniform sampler2D uGlobalShadowMap_@;
varying vec3 vShadowPosition_@;
varying vec3 vGlobalShadowPosition_@;
