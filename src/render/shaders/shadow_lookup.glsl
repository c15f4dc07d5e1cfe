// Whether a fragment is lit by a light with two shadow maps: the one fitted to the near view, and,
// from 5 units in front of the camera on, the one of the whole scene. Positions are in the maps'
// 0..1 space; `clampDepth` keeps fragments beyond a map's far plane comparable.
bool isLit(sampler2D nearMap, vec3 nearPosition, sampler2D sceneMap, vec3 scenePosition,
           float viewDepth, bool clampDepth) {
    bool far = viewDepth <= -5.0;
    vec3 position = far ? scenePosition : nearPosition;
    float stored = far ? texture2D(sceneMap, position.xy).r : texture2D(nearMap, position.xy).r;
    float depth = clampDepth ? min(position.z, 1.0) : position.z;
    return stored >= depth - 0.003;
}
