package com.korvandel.ziraravuverazev.renderer;

import com.korvandel.ziraravuverazev.NativeLibrary;

/**
 * Orbits the plan: distance in metres, tilt and rotation in degrees, offsets in metres. Call it
 * on the GL thread, like the renderer that uses it.
 */
public final class OverviewCameraController extends CameraController {
    static {
        NativeLibrary.load();
    }

    public OverviewCameraController() {
        super(alloc());
    }

    public float getViewDistance() {
        return getViewDistance(live());
    }

    public void setViewDistance(float distance) {
        setViewDistance(live(), distance);
    }

    public float getViewTilt() {
        return getViewTilt(live());
    }

    public void setViewTilt(float degrees) {
        setViewTilt(live(), degrees);
    }

    public float getViewRotation() {
        return getViewRotation(live());
    }

    public void setViewRotation(float degrees) {
        setViewRotation(live(), degrees);
    }

    public float getViewOffsetX() {
        return getViewOffsetX(live());
    }

    public void setViewOffsetX(float offset) {
        setViewOffsetX(live(), offset);
    }

    public float getViewOffsetY() {
        return getViewOffsetY(live());
    }

    public void setViewOffsetY(float offset) {
        setViewOffsetY(live(), offset);
    }

    public void translateOffset(float dx, float dy) {
        translateOffset(live(), dx, dy);
    }

    /** Restores the default view and fits it to what the renderer shows, at its next frame. */
    public void fitFloorplan(FloorplanRenderer renderer) {
        fitFloorplan(live(), renderer);
    }

    @Override
    void release(long handle) {
        delete(handle);
    }

    private static native long alloc();

    private static native void delete(long handle);

    private static native float getViewDistance(long handle);

    private static native void setViewDistance(long handle, float distance);

    private static native float getViewTilt(long handle);

    private static native void setViewTilt(long handle, float degrees);

    private static native float getViewRotation(long handle);

    private static native void setViewRotation(long handle, float degrees);

    private static native float getViewOffsetX(long handle);

    private static native void setViewOffsetX(long handle, float offset);

    private static native float getViewOffsetY(long handle);

    private static native void setViewOffsetY(long handle, float offset);

    private static native void translateOffset(long handle, float dx, float dy);

    private static native void fitFloorplan(long handle, FloorplanRenderer renderer);
}
