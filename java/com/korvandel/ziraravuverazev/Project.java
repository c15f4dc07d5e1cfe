package com.korvandel.ziraravuverazev;

/**
 * A parsed project: the JSON project format (text starting with "{") or the markup (text
 * starting with "<"). Any thread; close it when done, closing twice is harmless.
 */
public final class Project implements AutoCloseable {
    static {
        NativeLibrary.load();
    }

    private long ptr;

    /** @throws IllegalArgumentException when the text holds no project. */
    public Project(String text) {
        ptr = alloc(text);
        if (ptr == 0) throw new IllegalArgumentException("The text holds no project");
    }

    /** The floors in the project's order, each with its designs. */
    public synchronized Floor[] getFloors() {
        return getFloors(live());
    }

    /** The design with this id (the first one, floors in order), or null. Close it when done. */
    public synchronized Design findDesign(int id) {
        return findDesign(live(), id);
    }

    @Override
    public synchronized void close() {
        long handle = ptr;
        ptr = 0;
        delete(handle);
    }

    private long live() {
        if (ptr == 0) throw new IllegalStateException("The project is closed");
        return ptr;
    }

    /** A design that the renderer can show; it stays valid after its project is closed. */
    public static final class Design implements AutoCloseable {
        private long ptr;

        /** Made by the engine around a handle of its own. */
        Design(long ptr) {
            this.ptr = ptr;
        }

        @Override
        public synchronized void close() {
            long handle = ptr;
            ptr = 0;
            deleteDesign(handle);
        }
    }

    private static native long alloc(String text);

    private static native void delete(long handle);

    private static native Floor[] getFloors(long handle);

    private static native Design findDesign(long handle, int designId);

    private static native void deleteDesign(long designHandle);
}
