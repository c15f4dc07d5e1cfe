package demo;

/**
 * A GL surface without a window: an OpenGL ES context with a pixel buffer, current on the thread
 * that made it, standing in for the application's GL thread.
 */
final class DemoSurface implements AutoCloseable {
    static {
        System.loadLibrary("kvdemosurface");
    }

    final int width;
    final int height;
    private long handle;

    DemoSurface(int width, int height) {
        this.width = width;
        this.height = height;
        handle = create(width, height);
        if (handle == 0) throw new IllegalStateException("No OpenGL ES context can be made here");
    }

    /** The pixels as RGBA bytes, rows from the top. */
    byte[] readPixels() {
        return readPixels(handle, width, height);
    }

    @Override
    public void close() {
        destroy(handle);
        handle = 0;
    }

    private static native long create(int width, int height);

    private static native byte[] readPixels(long handle, int width, int height);

    private static native void destroy(long handle);
}
