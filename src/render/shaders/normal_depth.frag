#version 300 es
precision highp float;
uniform vec4 uMaterialColor;
uniform float uTransparency;
uniform float uCutSection;
uniform float uAlphaCutoff;
uniform bool uTextureEnabled;
uniform sampler2D uTexture;
in vec2 vTexCoord;
in vec4 vNormal;
in vec4 vNormalCamera;
in vec3 vGlobalPosition;
layout(location = 0) out vec4 outNormal;
layout(location = 1) out vec4 outDepth;

#include "alpha_cutoff.glsl"
#include "pack_depth.glsl"

// Camera-space normals and packed 1 - depth, for the ambient-occlusion pass.
void main() {
    if (vGlobalPosition.y > uCutSection) discard;
    vec4 m = uMaterialColor;
    if (uTextureEnabled) m *= texture(uTexture, vTexCoord);
    cutOut(m.a * uTransparency, uAlphaCutoff, 0.5);
    outNormal = vec4((normalize(vNormalCamera.xyz) + 1.0) / 2.0, 1.0);
    outDepth = packDepth(1.0 - gl_FragCoord.z);
}
