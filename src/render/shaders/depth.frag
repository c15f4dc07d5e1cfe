#version 100
precision highp float;
uniform vec4 uMaterialColor;
uniform float uTransparency;
uniform bool uTextureEnabled;
uniform sampler2D uTexture;
varying vec2 vTexCoord;

#include "material_alpha.glsl"
#include "pack_depth.glsl"

void main() {
    materialColour(uMaterialColor, uTextureEnabled, uTexture, vTexCoord, uTransparency);
    gl_FragColor = packDepth(gl_FragCoord.z);
}
