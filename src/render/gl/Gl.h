/*
 * Gives an including file the OpenGL ES 2.0 functions as ordinary linked prototypes and the 3.0
 * ones as function pointers, all under their usual GL names. The order of the steps matters: the
 * 2.0 headers are read with their prototypes on, then the switch is turned off for the 3.0 header,
 * and last the function list is expanded into pointer declarations that use the types from that
 * header. The list takes a macro as its argument, so other code can expand it again for work that
 * needs one statement per function. A small helper covers the calls whose pointer argument is
 * really a byte offset.
 */
#pragma once

// The one way into OpenGL ES for the engine. It is built against the OpenGL ES 2.0 interface and
// links nothing newer: the 3.0 functions are pointers in this namespace, fetched at run time by
// `GlContext` when the context offers them, and null until then.

#include <cstdint>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

// The 3.0 types, constants and function types, without its prototypes.
#undef GL_GLES_PROTOTYPES
// The 2.0 header sets this switch to 1 when nobody has set it, hence the #undef before the new
// value. With 0, the 3.0 header still supplies constants such as GL_DEPTH_STENCIL_ATTACHMENT and
// types such as PFNGLGENQUERIESPROC, but declares no functions. If it did declare them, a call
// from outside this namespace could pick the global function, compile, and then need a 3.0 library
// at link time. The header has an include guard, so this works only if the same source file has
// not included it earlier with prototypes on: include this header instead of the GLES3 one.
#define GL_GLES_PROTOTYPES 0
#include <GLES3/gl3.h>

/// The functions that OpenGL ES 3.0 adds to 2.0, as X(function type, name), in fetching order.
#define KV_GLES3_FUNCTIONS(X)                                                    \
    X(PFNGLREADBUFFERPROC, glReadBuffer)                                         \
    X(PFNGLDRAWRANGEELEMENTSPROC, glDrawRangeElements)                           \
    X(PFNGLTEXIMAGE3DPROC, glTexImage3D)                                         \
    X(PFNGLTEXSUBIMAGE3DPROC, glTexSubImage3D)                                   \
    X(PFNGLCOPYTEXSUBIMAGE3DPROC, glCopyTexSubImage3D)                           \
    X(PFNGLCOMPRESSEDTEXIMAGE3DPROC, glCompressedTexImage3D)                     \
    X(PFNGLCOMPRESSEDTEXSUBIMAGE3DPROC, glCompressedTexSubImage3D)               \
    X(PFNGLGENQUERIESPROC, glGenQueries)                                         \
    X(PFNGLDELETEQUERIESPROC, glDeleteQueries)                                   \
    X(PFNGLISQUERYPROC, glIsQuery)                                               \
    X(PFNGLBEGINQUERYPROC, glBeginQuery)                                         \
    X(PFNGLENDQUERYPROC, glEndQuery)                                             \
    X(PFNGLGETQUERYIVPROC, glGetQueryiv)                                         \
    X(PFNGLGETQUERYOBJECTUIVPROC, glGetQueryObjectuiv)                           \
    X(PFNGLUNMAPBUFFERPROC, glUnmapBuffer)                                       \
    X(PFNGLGETBUFFERPOINTERVPROC, glGetBufferPointerv)                           \
    X(PFNGLDRAWBUFFERSPROC, glDrawBuffers)                                       \
    X(PFNGLUNIFORMMATRIX2X3FVPROC, glUniformMatrix2x3fv)                         \
    X(PFNGLUNIFORMMATRIX3X2FVPROC, glUniformMatrix3x2fv)                         \
    X(PFNGLUNIFORMMATRIX2X4FVPROC, glUniformMatrix2x4fv)                         \
    X(PFNGLUNIFORMMATRIX4X2FVPROC, glUniformMatrix4x2fv)                         \
    X(PFNGLUNIFORMMATRIX3X4FVPROC, glUniformMatrix3x4fv)                         \
    X(PFNGLUNIFORMMATRIX4X3FVPROC, glUniformMatrix4x3fv)                         \
    X(PFNGLBLITFRAMEBUFFERPROC, glBlitFramebuffer)                               \
    X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, glRenderbufferStorageMultisample) \
    X(PFNGLFRAMEBUFFERTEXTURELAYERPROC, glFramebufferTextureLayer)               \
    X(PFNGLMAPBUFFERRANGEPROC, glMapBufferRange)                                 \
    X(PFNGLFLUSHMAPPEDBUFFERRANGEPROC, glFlushMappedBufferRange)                 \
    X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)                               \
    X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays)                         \
    X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)                               \
    X(PFNGLISVERTEXARRAYPROC, glIsVertexArray)                                   \
    X(PFNGLGETINTEGERI_VPROC, glGetIntegeri_v)                                   \
    X(PFNGLBEGINTRANSFORMFEEDBACKPROC, glBeginTransformFeedback)                 \
    X(PFNGLENDTRANSFORMFEEDBACKPROC, glEndTransformFeedback)                     \
    X(PFNGLBINDBUFFERRANGEPROC, glBindBufferRange)                               \
    X(PFNGLBINDBUFFERBASEPROC, glBindBufferBase)                                 \
    X(PFNGLTRANSFORMFEEDBACKVARYINGSPROC, glTransformFeedbackVaryings)           \
    X(PFNGLGETTRANSFORMFEEDBACKVARYINGPROC, glGetTransformFeedbackVarying)       \
    X(PFNGLVERTEXATTRIBIPOINTERPROC, glVertexAttribIPointer)                     \
    X(PFNGLGETVERTEXATTRIBIIVPROC, glGetVertexAttribIiv)                         \
    X(PFNGLGETVERTEXATTRIBIUIVPROC, glGetVertexAttribIuiv)                       \
    X(PFNGLVERTEXATTRIBI4IPROC, glVertexAttribI4i)                               \
    X(PFNGLVERTEXATTRIBI4UIPROC, glVertexAttribI4ui)                             \
    X(PFNGLVERTEXATTRIBI4IVPROC, glVertexAttribI4iv)                             \
    X(PFNGLVERTEXATTRIBI4UIVPROC, glVertexAttribI4uiv)                           \
    X(PFNGLGETUNIFORMUIVPROC, glGetUniformuiv)                                   \
    X(PFNGLGETFRAGDATALOCATIONPROC, glGetFragDataLocation)                       \
    X(PFNGLUNIFORM1UIPROC, glUniform1ui)                                         \
    X(PFNGLUNIFORM2UIPROC, glUniform2ui)                                         \
    X(PFNGLUNIFORM3UIPROC, glUniform3ui)                                         \
    X(PFNGLUNIFORM4UIPROC, glUniform4ui)                                         \
    X(PFNGLUNIFORM1UIVPROC, glUniform1uiv)                                       \
    X(PFNGLUNIFORM2UIVPROC, glUniform2uiv)                                       \
    X(PFNGLUNIFORM3UIVPROC, glUniform3uiv)                                       \
    X(PFNGLUNIFORM4UIVPROC, glUniform4uiv)                                       \
    X(PFNGLCLEARBUFFERIVPROC, glClearBufferiv)                                   \
    X(PFNGLCLEARBUFFERUIVPROC, glClearBufferuiv)                                 \
    X(PFNGLCLEARBUFFERFVPROC, glClearBufferfv)                                   \
    X(PFNGLCLEARBUFFERFIPROC, glClearBufferfi)                                   \
    X(PFNGLGETSTRINGIPROC, glGetStringi)                                         \
    X(PFNGLCOPYBUFFERSUBDATAPROC, glCopyBufferSubData)                           \
    X(PFNGLGETUNIFORMINDICESPROC, glGetUniformIndices)                           \
    X(PFNGLGETACTIVEUNIFORMSIVPROC, glGetActiveUniformsiv)                       \
    X(PFNGLGETUNIFORMBLOCKINDEXPROC, glGetUniformBlockIndex)                     \
    X(PFNGLGETACTIVEUNIFORMBLOCKIVPROC, glGetActiveUniformBlockiv)               \
    X(PFNGLGETACTIVEUNIFORMBLOCKNAMEPROC, glGetActiveUniformBlockName)           \
    X(PFNGLUNIFORMBLOCKBINDINGPROC, glUniformBlockBinding)                       \
    X(PFNGLDRAWARRAYSINSTANCEDPROC, glDrawArraysInstanced)                       \
    X(PFNGLDRAWELEMENTSINSTANCEDPROC, glDrawElementsInstanced)                   \
    X(PFNGLFENCESYNCPROC, glFenceSync)                                           \
    X(PFNGLISSYNCPROC, glIsSync)                                                 \
    X(PFNGLDELETESYNCPROC, glDeleteSync)                                         \
    X(PFNGLCLIENTWAITSYNCPROC, glClientWaitSync)                                 \
    X(PFNGLWAITSYNCPROC, glWaitSync)                                             \
    X(PFNGLGETINTEGER64VPROC, glGetInteger64v)                                   \
    X(PFNGLGETSYNCIVPROC, glGetSynciv)                                           \
    X(PFNGLGETINTEGER64I_VPROC, glGetInteger64i_v)                               \
    X(PFNGLGETBUFFERPARAMETERI64VPROC, glGetBufferParameteri64v)                 \
    X(PFNGLGENSAMPLERSPROC, glGenSamplers)                                       \
    X(PFNGLDELETESAMPLERSPROC, glDeleteSamplers)                                 \
    X(PFNGLISSAMPLERPROC, glIsSampler)                                           \
    X(PFNGLBINDSAMPLERPROC, glBindSampler)                                       \
    X(PFNGLSAMPLERPARAMETERIPROC, glSamplerParameteri)                           \
    X(PFNGLSAMPLERPARAMETERIVPROC, glSamplerParameteriv)                         \
    X(PFNGLSAMPLERPARAMETERFPROC, glSamplerParameterf)                           \
    X(PFNGLSAMPLERPARAMETERFVPROC, glSamplerParameterfv)                         \
    X(PFNGLGETSAMPLERPARAMETERIVPROC, glGetSamplerParameteriv)                   \
    X(PFNGLGETSAMPLERPARAMETERFVPROC, glGetSamplerParameterfv)                   \
    X(PFNGLVERTEXATTRIBDIVISORPROC, glVertexAttribDivisor)                       \
    X(PFNGLBINDTRANSFORMFEEDBACKPROC, glBindTransformFeedback)                   \
    X(PFNGLDELETETRANSFORMFEEDBACKSPROC, glDeleteTransformFeedbacks)             \
    X(PFNGLGENTRANSFORMFEEDBACKSPROC, glGenTransformFeedbacks)                   \
    X(PFNGLISTRANSFORMFEEDBACKPROC, glIsTransformFeedback)                       \
    X(PFNGLPAUSETRANSFORMFEEDBACKPROC, glPauseTransformFeedback)                 \
    X(PFNGLRESUMETRANSFORMFEEDBACKPROC, glResumeTransformFeedback)               \
    X(PFNGLGETPROGRAMBINARYPROC, glGetProgramBinary)                             \
    X(PFNGLPROGRAMBINARYPROC, glProgramBinary)                                   \
    X(PFNGLPROGRAMPARAMETERIPROC, glProgramParameteri)                           \
    X(PFNGLINVALIDATEFRAMEBUFFERPROC, glInvalidateFramebuffer)                   \
    X(PFNGLINVALIDATESUBFRAMEBUFFERPROC, glInvalidateSubFramebuffer)             \
    X(PFNGLTEXSTORAGE2DPROC, glTexStorage2D)                                     \
    X(PFNGLTEXSTORAGE3DPROC, glTexStorage3D)                                     \
    X(PFNGLGETINTERNALFORMATIVPROC, glGetInternalformativ)

namespace kv::viewer::rendering::gles20 {

/// An offset into the bound buffer, in the pointer that GL takes for it.
inline const void* bufferOffset(intptr_t bytes) {
    // GL takes the argument as an offset only while a buffer is bound to the matching target:
    // GL_ARRAY_BUFFER for glVertexAttribPointer, GL_ELEMENT_ARRAY_BUFFER for glDrawElements. With
    // no buffer bound, the same value would be read as an address in client memory. The unit is
    // bytes, not elements, so a caller multiplies first: the full-screen quad's texture
    // coordinates start at float 2 of each corner, which is 2 * 4 = 8 bytes. The result is never a
    // pointer to read through on the CPU side. `intptr_t` is as wide as a pointer, so the cast
    // loses no bits.
    return reinterpret_cast<const void*>(bytes);  // NOLINT(performance-no-int-to-ptr)
}

// Turns one list item into one declaration: X(PFNGLGENQUERIESPROC, glGenQueries) becomes `extern
// PFNGLGENQUERIESPROC glGenQueries;`. The semicolon belongs to the macro because the list puts
// nothing between its items. `extern` makes this a declaration without storage, so any number of
// source files can include the header, while each pointer needs exactly one definition in one of
// them. A function added to the list is therefore declared here at once, but using it fails to
// link until it is defined too. The macro is undefined after its single use, so that it does not
// leak into including files.
#define KV_DECLARE_GLES3_POINTER(type, name) extern type name;
// Inside this namespace an unqualified call such as glGenQueries(1, &id) finds the pointer and
// reads like a normal GL call; code in an enclosing namespace has to write gles20:: before the
// name. Calling a pointer that is still null is undefined behaviour, not a GL error that
// glGetError could report, so callers must know that the context offers 3.0 first. The constants
// give no such hint, since they compile for every context:
// `Framebuffer::attachDepthStencilTexture` asks `GlContext::isVersionAtLeast(3, 0)` before it uses
// one. The pointers are plain globals, one set for the whole process, not one for each context or
// thread.
KV_GLES3_FUNCTIONS(KV_DECLARE_GLES3_POINTER)
#undef KV_DECLARE_GLES3_POINTER

}  // namespace kv::viewer::rendering::gles20
