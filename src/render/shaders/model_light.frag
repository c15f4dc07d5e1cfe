uniform vec3 uLightColor_@;
uniform vec4 uLightPosition_@;
