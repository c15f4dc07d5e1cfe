    c += lightTerm(uLightPosition_@.xyz, uLightColor_@, n, m.rgb, true);
