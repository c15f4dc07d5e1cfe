#version 100
precision mediump float;
uniform vec4 uMaterialColor;
uniform float uTransparency;
uniform bool uTextureEnabled;
uniform sampler2D uTexture;
uniform float uMetallicFactor;
uniform float uRoughnessFactor;
uniform bool uMetallicRoughnessMapEnabled;
uniform sampler2D uMetallicRoughnessMap;
varying vec2 vTexCoord;

#include "material_alpha.glsl"

// Roughness in green, metallic in blue.
void main() {
    materialColour(uMaterialColor, uTextureEnabled, uTexture, vTexCoord, uTransparency);
    vec3 colour = vec3(0.0, uRoughnessFactor, uMetallicFactor);
    if (uMetallicRoughnessMapEnabled) {
        colour *= vec3(0.0, texture2D(uMetallicRoughnessMap, vTexCoord).gb);
    }
    gl_FragColor = vec4(colour, 1.0);
}
