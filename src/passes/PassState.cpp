/*
 * Small GL state helpers for the passes, covering float vertex arrays, the clear colour and
 * texture units.
 */
#include "passes/PassState.h"

namespace kv::viewer::rendering {

void enableFloats(GLint location, int components, int strideBytes, int offsetBytes) {
    // GL reports -1 for an attribute the program does not use; as an unsigned index it would be
    // invalid.
    if (location < 0) return;
    const auto index = static_cast<GLuint>(location);
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, components, GL_FLOAT, GL_FALSE, strideBytes,
                          gles20::bufferOffset(offsetBytes));
}

void disableArray(GLint location) {
    if (location >= 0) glDisableVertexAttribArray(static_cast<GLuint>(location));
}

void restoreClearColor() {
    glClearColor(0, 0, 0, 0);
}

void unbindTextures() {
    // Unit 1 goes first so that unit 0 is left active.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace kv::viewer::rendering
