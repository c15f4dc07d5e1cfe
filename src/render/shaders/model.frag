#version 100
precision mediump float;
// @defines
uniform highp mat4 uCameraMatrix;
uniform vec3 uAmbientColor;
uniform vec4 uMaterialColor;
uniform vec4 uSpecularColor;
uniform float uShininess;
uniform float uTransparency;
uniform float uCutSection;
uniform float uAlphaCutoff;
uniform bool uShadowOnly;
uniform bool uTextureEnabled;
uniform bool uAmbientEnabled;
uniform sampler2D uTexture;
uniform sampler2D uAmbientMap;
uniform vec4 uViewport;
varying vec3 vPosition;
varying vec3 vGlobalPosition;
varying vec4 vNormalCamera;
varying vec2 vTexCoord;
varying vec4 vColor;

#include "alpha_cutoff.glsl"
#include "shadow_lookup.glsl"

#ifdef GAMMA
const float kShadowFactor = 0.25;
#else
const float kShadowFactor = 0.5;
#endif

// One light, taken as directional along `direction` (camera space), on a surface of colour `m`.
vec3 lightTerm(vec3 direction, vec3 colour, vec3 n, vec3 m, bool lit) {
    vec3 l = normalize(direction);
    float lambda = max(dot(l, n), 0.0);
    if (!lit) lambda *= kShadowFactor;
    vec3 specular = vec3(0.0);
    if (lambda > 0.0 && uShininess > 0.01) {
        vec3 h = normalize(l + normalize(-vPosition));
        specular = clamp(pow(max(dot(h, n), 0.0), uShininess), 0.0, 1.0) * uSpecularColor.rgb;
    }
    return lambda * colour * m + lambda * specular * colour;
}

// @declarations

void main() {
    if (vGlobalPosition.y > uCutSection) discard;
    vec3 n = normalize(gl_FrontFacing ? vNormalCamera.xyz : -vNormalCamera.xyz);
    vec4 m = uMaterialColor;
    if (uTextureEnabled) {
        vec4 texel = texture2D(uTexture, vTexCoord);
#ifdef GAMMA
        texel.rgb = pow(texel.rgb, vec3(2.2));
#endif
        m *= texel;
    }
    m *= vColor;
    m.a = cutOut(m.a * uTransparency, uAlphaCutoff, 0.005);
    float a = 1.0;
    if (uAmbientEnabled) {
        a = texture2D(uAmbientMap, (gl_FragCoord.xy - uViewport.xy) / uViewport.zw).r;
#ifdef GAMMA
        a = pow(a, 2.2);
#endif
    }
    vec3 c = ((14.0 + max(dot(vec3(0.0, 0.0, -1.0), n), 0.0)) / 15.0) * a * uAmbientColor * m.rgb;
    // @statements
    if (uShadowOnly) {
        gl_FragColor = vec4(0.0, 0.0, 0.0, 1.0 - a);
    } else {
#ifdef GAMMA
        c = pow(c, vec3(1.0 / 2.2));
#endif
        gl_FragColor = vec4(c, m.a);
    }
}
