    vShadowPosition_@ = (uLightMatrix_@ * world).xyz;
    vGlobalShadowPosition_@ = (uGlobalLightMatrix_@ * world).xyz;
