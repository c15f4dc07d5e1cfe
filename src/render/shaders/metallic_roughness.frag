#version 100
#extension GL_OES_standard_derivatives : enable
precision highp float;
// @defines
uniform vec4 uLightPosition_0;
#ifdef SHADOWS
uniform sampler2D uShadowMap_0;
uniform sampler2D uGlobalShadowMap_0;
varying vec3 vShadowPosition_0;
varying vec3 vGlobalShadowPosition_0;
#endif
#ifdef ENVMAP
#ifdef ENVMAP_EQUIRECT
uniform sampler2D uEnvMap;
#else
uniform samplerCube uEnvMap;
#endif
uniform mat4 uCameraMatrix;
#endif
uniform vec4 uMaterialColor;
uniform float uTransparency;
uniform float uAlphaCutoff;
uniform float uCutSection;
uniform float uMetallicFactor;
uniform float uRoughnessFactor;
uniform bool uTextureEnabled;
uniform bool uMetallicRoughnessTextureEnabled;
uniform bool uNormalTextureEnabled;
uniform bool uAmbientEnabled;
uniform sampler2D uTexture;
uniform sampler2D uMetallicRoughnessTexture;
uniform sampler2D uNormalTexture;
uniform sampler2D uAmbientMap;
uniform vec4 uViewport;
varying vec3 vPosition;
varying vec3 vGlobalPosition;
varying vec4 vNormalCamera;
varying vec2 vTexCoord;
varying vec4 vColor;

#include "normal_map.glsl"
#include "alpha_cutoff.glsl"
#ifdef SHADOWS
#include "shadow_lookup.glsl"
#endif

const float kInversePi = 0.31830988618;
const float kInverseTwoPi = 0.15915494;
const float kEpsilon = 1e-6;

vec3 fresnel(vec3 specularColour, float lDotH) {
    return specularColour +
           (1.0 - specularColour) * exp2((-5.55473 * lDotH - 6.98316) * lDotH);
}

float visibility(float alpha2, float nDotL, float nDotV) {
    float gl = nDotL * sqrt(alpha2 + (1.0 - alpha2) * nDotV * nDotV);
    float gv = nDotV * sqrt(alpha2 + (1.0 - alpha2) * nDotL * nDotL);
    return 0.5 / max(gl + gv, kEpsilon);
}

float distribution(float alpha2, float nDotH) {
    float d = nDotH * nDotH * (alpha2 - 1.0) + 1.0;
    return kInversePi * alpha2 / (d * d);
}

// The split-sum approximation of the environment's specular response.
vec3 environmentBrdf(vec3 specularColour, float roughness, float nDotV) {
    vec4 c0 = vec4(-1.0, -0.0275, -0.572, 0.022);
    vec4 c1 = vec4(1.0, 0.0425, 1.04, -0.04);
    vec4 q = roughness * c0 + c1;
    float k = min(q.x * q.x, exp2(-9.28 * nDotV)) * q.x + q.y;
    vec2 ab = vec2(-1.04, 1.04) * k + q.zw;
    return specularColour * ab.x + ab.y;
}

vec3 radiance(vec3 n, vec3 v, float roughness) {
#ifdef ENVMAP
    vec3 r = normalize((vec4(reflect(-v, n), 0.0) * uCameraMatrix).xyz);
    float b = 2.0 / ((roughness + 0.0001) * (roughness + 0.0001)) - 2.0;
    float bias = clamp(8.0 + 0.79248 - 0.5 * log2(b * b + 1.0), 0.0, 8.0);
#ifdef ENVMAP_EQUIRECT
    vec2 uv = vec2(-atan(r.z, r.x) * kInverseTwoPi + 0.5,
                   -asin(clamp(r.y, -1.0, 1.0)) * kInversePi + 0.5);
    return texture2D(uEnvMap, uv, bias).rgb;
#else
    return textureCube(uEnvMap, r, bias).rgb;
#endif
#else
    return vec3(0.0);
#endif
}

void main() {
    if (vGlobalPosition.y > uCutSection) discard;
    float metallic = uMetallicFactor;
    float roughness = uRoughnessFactor;
    if (uMetallicRoughnessTextureEnabled) {
        vec4 texel = texture2D(uMetallicRoughnessTexture, vTexCoord);
        metallic *= texel.b;
        roughness *= texel.g;
    }
    float a = 1.0;
    if (uAmbientEnabled) {
        a = texture2D(uAmbientMap, (gl_FragCoord.xy - uViewport.xy) / uViewport.zw).r;
    }
    vec4 b = uMaterialColor;
    if (uTextureEnabled) {
        vec4 texel = texture2D(uTexture, vTexCoord);
        b *= vec4(pow(texel.rgb, vec3(2.2)), texel.a);
    }
    b *= vColor;
    b.a = cutOut(b.a * uTransparency, uAlphaCutoff, 0.005);

    vec3 n = gl_FrontFacing ? vNormalCamera.xyz : -vNormalCamera.xyz;
    if (uNormalTextureEnabled) {
        n = perturbNormal(n, vPosition, vTexCoord, texture2D(uNormalTexture, vTexCoord).xyz);
    }
    n = normalize(n);
    vec3 diffuseColour = b.rgb * (1.0 - metallic);
    float r = clamp(roughness, 0.04, 1.0);
    vec3 specularColour = mix(vec3(0.04), b.rgb, metallic);
    vec3 v = normalize(-vPosition);

    vec3 lightColour = vec3(2.5);
    vec3 l = normalize(uLightPosition_0.xyz);
#ifdef SHADOWS
    if (isLit(uShadowMap_0, vShadowPosition_0, uGlobalShadowMap_0, vGlobalShadowPosition_0,
              vPosition.z, false)) {
        lightColour *= 2.0;
    }
#endif
    vec3 h = normalize(l + v);
    float nDotL = clamp(dot(n, l), 0.0, 1.0);
    float nDotV = clamp(dot(n, v), 0.0, 1.0);
    float nDotH = clamp(dot(n, h), 0.0, 1.0);
    float lDotH = clamp(dot(l, h), 0.0, 1.0);
    float alpha = r * r;
    float alpha2 = alpha * alpha;
    vec3 irradiance = nDotL * lightColour;
    vec3 directDiffuse = irradiance * diffuseColour * kInversePi;
    vec3 directSpecular = irradiance * fresnel(specularColour, lDotH) *
                          visibility(alpha2, nDotL, nDotV) * distribution(alpha2, nDotH);
    vec3 indirectDiffuse = vec3(0.3) * diffuseColour * kInversePi;
    vec3 indirectSpecular = radiance(n, v, r) * environmentBrdf(specularColour, r, nDotV);
    vec3 colour = (directDiffuse + indirectDiffuse) * a + directSpecular + indirectSpecular;
    gl_FragColor = vec4(pow(colour, vec3(1.0 / 2.2)), b.a);
}
