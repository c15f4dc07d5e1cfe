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

    /** A controller with the default view: 15 m away, looking straight down. */
    public OverviewCameraController() {
        super(alloc());
    }

    /** @return the distance of the eye from the point it orbits, in metres */
    public float getViewDistance() {
        long handle = pin();
        try {
            return getViewDistance(handle);
        } finally {
            unpin();
        }
    }

    /** @param distance the distance of the eye from the point it orbits, in metres, 0 to 100 */
    public void setViewDistance(float distance) {
        long handle = pin();
        try {
            setViewDistance(handle, distance);
        } finally {
            unpin();
        }
    }

    /** @return the tilt above the horizontal, in degrees: 90 looks straight down */
    public float getViewTilt() {
        long handle = pin();
        try {
            return getViewTilt(handle);
        } finally {
            unpin();
        }
    }

    /** @param degrees the tilt above the horizontal, 0 to 90 (straight down) */
    public void setViewTilt(float degrees) {
        long handle = pin();
        try {
            setViewTilt(handle, degrees);
        } finally {
            unpin();
        }
    }

    /** @return the rotation about the vertical, in degrees */
    public float getViewRotation() {
        long handle = pin();
        try {
            return getViewRotation(handle);
        } finally {
            unpin();
        }
    }

    /** @param degrees the rotation about the vertical */
    public void setViewRotation(float degrees) {
        long handle = pin();
        try {
            setViewRotation(handle, degrees);
        } finally {
            unpin();
        }
    }

    /** @return the plan x of the point orbited, in metres */
    public float getViewOffsetX() {
        long handle = pin();
        try {
            return getViewOffsetX(handle);
        } finally {
            unpin();
        }
    }

    /** @param offset the plan x of the point orbited, in metres */
    public void setViewOffsetX(float offset) {
        long handle = pin();
        try {
            setViewOffsetX(handle, offset);
        } finally {
            unpin();
        }
    }

    /** @return the plan y of the point orbited, in metres */
    public float getViewOffsetY() {
        long handle = pin();
        try {
            return getViewOffsetY(handle);
        } finally {
            unpin();
        }
    }

    /** @param offset the plan y of the point orbited, in metres */
    public void setViewOffsetY(float offset) {
        long handle = pin();
        try {
            setViewOffsetY(handle, offset);
        } finally {
            unpin();
        }
    }

    /**
     * Moves the point orbited by a step measured along the axes of the turned view, as a drag
     * does.
     *
     * @param dx the step across the view, in metres
     * @param dy the step along the view, in metres
     */
    public void translateOffset(float dx, float dy) {
        long handle = pin();
        try {
            translateOffset(handle, dx, dy);
        } finally {
            unpin();
        }
    }

    /**
     * Restores the default view and fits it to what the renderer shows, at its next frame.
     *
     * @param renderer the renderer whose plan to fit
     */
    public void fitFloorplan(FloorplanRenderer renderer) {
        long handle = pin();
        try {
            pinArgument(renderer);
            try {
                fitFloorplan(handle, renderer);
            } finally {
                unpinArgument(renderer);
            }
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
