package com.korvandel.ziraravuverazev.renderer;

import com.korvandel.ziraravuverazev.NativeLibrary;

/**
 * Walks through the rooms at eye height, looking where the device's rotation sensor points. Call
 * it on the GL thread, like the renderer that uses it.
 *
 * <p>Positions are world x and z in metres. The plan stands in the world turned half around: the
 * plan point (x, y) is at world x = -x, z = -y.
 */
public final class WalkthroughCameraController extends CameraController {
    static {
        NativeLibrary.load();
    }

    /** A controller at the world origin, at eye height. */
    public WalkthroughCameraController() {
        super(alloc());
    }

    /**
     * Moves along the floor, in metres.
     *
     * @param dx to the right of where the camera looks
     * @param dz backwards (a negative value walks forward)
     */
    public void movePlanar(float dx, float dz) {
        long handle = pin();
        try {
            movePlanar(handle, dx, dz);
        } finally {
            unpin();
        }
    }

    /**
     * Looks where the device points.
     *
     * @param matrix the rotation sensor's matrix: 16 floats, column by column
     * @throws IllegalArgumentException when it has fewer than 16 floats
     */
    public void setOrientationMatrix(float[] matrix) {
        long handle = pin();
        try {
            setOrientationMatrix(handle, matrix);
        } finally {
            unpin();
        }
    }

    /**
     * Takes effect with the next orientation matrix.
     *
     * @param degrees the display's rotation: 0, 90, 180 or 270
     */
    public void setDeviceRotation(int degrees) {
        long handle = pin();
        try {
            setDeviceRotation(handle, degrees);
        } finally {
            unpin();
        }
    }

    /**
     * Puts the eye at world x and z, in metres; the eye height stays. These are the plan's x and
     * y negated: to stand at the centre that {@link FloorplanRenderer#getCenter} gives as
     * {@code c}, pass {@code -c[0]} and {@code -c[2]}. It shows with the next frame that is drawn
     * for another reason.
     *
     * @param x world x: minus plan x
     * @param z world z: minus plan y
     */
    public void setPosition(float x, float z) {
        long handle = pin();
        try {
            setPosition(handle, x, z);
        } finally {
            unpin();
        }
    }

    @Override
    protected void release(long handle) {
        delete(handle);
    }

    private static native long alloc();

    private static native void delete(long handle);

    private static native void movePlanar(long handle, float dx, float dz);

    private static native void setOrientationMatrix(long handle, float[] matrix);

    private static native void setDeviceRotation(long handle, int degrees);

    private static native void setPosition(long handle, float x, float z);
}
