// The normal of a normal-map texel, in a tangent frame built from the screen-space derivatives of
// the position and the texture coordinates; the map's scale is 1. Needs standard derivatives.
vec3 perturbNormal(vec3 normal, vec3 position, vec2 uv, vec3 texel) {
    vec3 dpx = dFdx(position);
    vec3 dpy = dFdy(position);
    vec2 duvx = dFdx(uv);
    vec2 duvy = dFdy(uv);
    vec3 t = (duvy.t * dpx - duvx.t * dpy) / (duvx.s * duvy.t - duvy.s * duvx.t);
    vec3 g = normalize(normal);
    t = normalize(t - g * dot(g, t));
    vec3 b = normalize(cross(g, t));
    return normalize(mat3(t, b, g) * (2.0 * texel - 1.0));
}
