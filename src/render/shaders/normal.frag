#version 100
#extension GL_OES_standard_derivatives : enable
precision mediump float;
// @defines
uniform vec4 uMaterialColor;
uniform float uTransparency;
uniform bool uTextureEnabled;
uniform sampler2D uTexture;
#ifdef USENORMALMAP
uniform bool uNormalTextureEnabled;
uniform sampler2D uNormalTexture;
varying vec3 vPosition;
#include "normal_map.glsl"
#endif
varying vec2 vTexCoord;
varying vec4 vNormal;
varying vec4 vNormalCamera;

#include "material_alpha.glsl"

// Camera-space normals, from -1..1 to 0..1.
void main() {
    materialColour(uMaterialColor, uTextureEnabled, uTexture, vTexCoord, uTransparency);
    vec3 n = normalize(vNormalCamera.xyz);
    if (!gl_FrontFacing) n = -n;
#ifdef USENORMALMAP
    if (uNormalTextureEnabled) {
        n = perturbNormal(n, vPosition, vTexCoord, texture2D(uNormalTexture, vTexCoord).xyz);
    }
#endif
    gl_FragColor = vec4((n + 1.0) / 2.0, 1.0);
}
