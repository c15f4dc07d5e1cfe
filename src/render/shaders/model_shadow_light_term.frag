    c += lightTerm(uLightPosition_@.xyz, uLightColor_@, n, m.rgb,
                   isLit(uShadowMap_@, vShadowPosition_@, uGlobalShadowMap_@,
                         vGlobalShadowPosition_@, vPosition.z, true));
