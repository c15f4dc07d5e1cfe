#pragma once

// The tessellator's interface. Some distributions ship the library without its header; then the
// few functions used here are declared from the library's documented interface.

#ifdef KV_HAVE_TESSELATOR_H
#include <tesselator.h>
#else
extern "C" {

using TESSreal = float;
using TESSindex = int;
struct TESStesselator;
struct TESSalloc;

enum TessWindingRule {
    TESS_WINDING_ODD,
    TESS_WINDING_NONZERO,
    TESS_WINDING_POSITIVE,
    TESS_WINDING_NEGATIVE,
    TESS_WINDING_ABS_GEQ_TWO,
};

enum TessElementType {
    TESS_POLYGONS,
    TESS_CONNECTED_POLYGONS,
    TESS_BOUNDARY_CONTOURS,
};

TESStesselator* tessNewTess(TESSalloc* alloc);
void tessDeleteTess(TESStesselator* tess);
void tessAddContour(TESStesselator* tess, int size, const void* pointer, int stride, int count);
int tessTesselate(TESStesselator* tess, int windingRule, int elementType, int polySize,
                  int vertexSize, const TESSreal* normal);
int tessGetVertexCount(TESStesselator* tess);
const TESSreal* tessGetVertices(TESStesselator* tess);
int tessGetElementCount(TESStesselator* tess);
const TESSindex* tessGetElements(TESStesselator* tess);
}
#endif
