package com.korvandel.ziraravuverazev;

/**
 * A Java object's share in an object of the engine. Every call pins the share while the engine
 * works with it, and {@link #close} lets go of it once the last pinned call has returned: a close
 * on one thread never frees what a call on another thread still uses. After close, every call
 * throws {@link IllegalStateException}; closing twice is harmless.
 */
public abstract class NativeObject implements AutoCloseable {
    /** The handle, read by the engine; 0 once the share has been let go of. */
    private long ptr;

    private int pins;
    private boolean closed;
    private final String closedMessage;

    /**
     * Starts without a handle.
     *
     * @param name what the object is, for the message of a call after close
     */
    protected NativeObject(String name) {
        closedMessage = "The " + name + " is closed";
    }

    /**
     * Takes the handle that the engine made for this object, once.
     *
     * @param handle the handle; 0 leaves the object closed
     */
    protected final synchronized void adopt(long handle) {
        ptr = handle;
        closed = handle == 0;
    }

    /**
     * Pins the share for one call; every pin is followed by one {@link #unpin}.
     *
     * @return the handle, valid until the matching unpin
     * @throws IllegalStateException when the object is closed
     */
    protected final synchronized long pin() {
        if (closed) throw new IllegalStateException(closedMessage);
        ++pins;
        return ptr;
    }

    /** Ends a call that {@link #pin} began; the last one after close lets go of the share. */
    protected final void unpin() {
        long released;
        synchronized (this) {
            if (--pins > 0 || !closed) return;
            released = ptr;
            ptr = 0;
        }
        release(released);
    }

    /**
     * Pins an object that a call hands to the engine, which reads its handle; null is left to
     * the engine to refuse.
     *
     * @param argument the object handed over, or null
     * @throws IllegalStateException when it is closed
     */
    protected static void pinArgument(NativeObject argument) {
        if (argument != null) argument.pin();
    }

    /**
     * Ends the pin of {@link #pinArgument}.
     *
     * @param argument the object handed over, or null
     */
    protected static void unpinArgument(NativeObject argument) {
        if (argument != null) argument.unpin();
    }

    /** Lets go of the share now, or when the calls under way have returned. Any thread. */
    @Override
    public void close() {
        long released;
        synchronized (this) {
            if (closed) return;
            closed = true;
            if (pins > 0) return;
            released = ptr;
            ptr = 0;
        }
        release(released);
    }

    /**
     * Gives the handle back to the engine; called once, with no call under way.
     *
     * @param handle the handle
     */
    protected abstract void release(long handle);
}
