package com.korvandel.ziraravuverazev;

/**
 * A parsed project: the JSON project format (text starting with "{") or the markup (text
 * starting with "&lt;"). Any thread; close it when done.
 */
public final class Project extends NativeObject {
    static {
        NativeLibrary.load();
    }

    /**
     * Reads a project.
     *
     * @param text the project's text
     * @throws IllegalArgumentException when the text holds no project
     */
    public Project(String text) {
        super("project");
        long handle = alloc(text);
        if (handle == 0) throw new IllegalArgumentException("The text holds no project");
        adopt(handle);
    }

    /**
     * Lists the floors.
     *
     * @return the floors in the project's order, each with its designs
     */
    public Floor[] getFloors() {
        long handle = pin();
        try {
            return getFloors(handle);
        } finally {
            unpin();
        }
    }

    /**
     * Opens a design for a renderer.
     *
     * @param id the design's id
     * @return the first design with this id, floors in order, or null; close it when done
     */
    public Design findDesign(int id) {
        long handle = pin();
        try {
            return findDesign(handle, id);
        } finally {
            unpin();
        }
    }

    @Override
    protected void release(long handle) {
        delete(handle);
    }

    /** A design that the renderer can show; it stays valid after its project is closed. */
    public static final class Design extends NativeObject {
        /** Made by the engine around a handle of its own. */
        Design(long ptr) {
            super("design");
            adopt(ptr);
        }

        @Override
        protected void release(long handle) {
            deleteDesign(handle);
        }
    }

    private static native long alloc(String text);

    private static native void delete(long handle);

    private static native Floor[] getFloors(long handle);

    private static native Design findDesign(long handle, int designId);

    private static native void deleteDesign(long designHandle);
}
