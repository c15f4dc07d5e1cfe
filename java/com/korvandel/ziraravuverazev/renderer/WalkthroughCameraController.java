package com.korvandel.ziraravuverazev.renderer;

import com.korvandel.ziraravuverazev.NativeLibrary;

/**
 * Walks through the rooms at eye height, looking where the device's rotation sensor points. Call
 * it on the GL thread, like the renderer that uses it.
 */
public final class WalkthroughCameraController extends CameraController {
    static {
        NativeLibrary.load();
    }

    public WalkthroughCameraController() {
        super(alloc());
    }

    /**
     * Moves along the floor, in metres: {@code dx} to the right of where the camera looks,
     * {@code dz} backwards (a negative {@code dz} walks forward).
     */
    public void movePlanar(float dx, float dz) {
        movePlanar(live(), dx, dz);
    }

    /** The sensor's rotation matrix: 16 floats, column by column. */
    public void setOrientationMatrix(float[] matrix) {
        setOrientationMatrix(live(), matrix);
    }

    /** The display's rotation, in degrees (0, 90, 180 or 270). */
    public void setDeviceRotation(int degrees) {
        setDeviceRotation(live(), degrees);
    }

    /**
     * Puts the eye at world x and z, in metres; the eye height stays. It shows with the next
     * frame that is drawn for another reason.
     */
    public void setPosition(float x, float z) {
        setPosition(live(), x, z);
    }

    @Override
    void release(long handle) {
        delete(handle);
    }

    private static native long alloc();

    private static native void delete(long handle);

    private static native void movePlanar(long handle, float dx, float dz);

    private static native void setOrientationMatrix(long handle, float[] matrix);

    private static native void setDeviceRotation(long handle, int degrees);

    private static native void setPosition(long handle, float x, float z);
}
