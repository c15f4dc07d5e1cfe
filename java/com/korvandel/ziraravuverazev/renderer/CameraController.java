package com.korvandel.ziraravuverazev.renderer;

/** A camera controller that a {@link FloorplanRenderer} can use. */
public abstract class CameraController implements AutoCloseable {
    /** Read by the engine. */
    protected long ptr;

    CameraController(long ptr) {
        this.ptr = ptr;
    }

    long live() {
        if (ptr == 0) throw new IllegalStateException("The camera controller is closed");
        return ptr;
    }

    /** A renderer that uses this controller keeps it working until it gets another one. */
    @Override
    public final synchronized void close() {
        long handle = ptr;
        ptr = 0;
        release(handle);
    }

    abstract void release(long handle);
}
