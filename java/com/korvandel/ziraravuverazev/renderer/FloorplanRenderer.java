package com.korvandel.ziraravuverazev.renderer;

import com.korvandel.ziraravuverazev.NativeLibrary;
import com.korvandel.ziraravuverazev.NativeObject;
import com.korvandel.ziraravuverazev.Project;
import com.korvandel.ziraravuverazev.util.OkHttpDownloader;

/**
 * Draws one design of a project on the GL surface of its thread. Every method but {@link
 * #close} belongs on the GL thread. Downloads arrive on the downloader's threads and show in the
 * next frame. A view that swaps buffers after every frame, as Android's GL view does, calls
 * {@link #render} for every frame; a host that swaps only after it draws may poll {@link
 * #needsRender} and draw when it says so.
 */
public final class FloorplanRenderer extends NativeObject {
    static {
        NativeLibrary.load();
    }

    /** Shaded with the design's materials and ambient occlusion. */
    public static final int STYLE_SHADED = 0;

    /** The ambient occlusion alone. */
    public static final int STYLE_AMBIENT_OCCLUSION = 1;

    /** Physically based shading. */
    public static final int STYLE_METALLIC_ROUGHNESS = 2;

    /** Roughness and metalness shown as colours. */
    public static final int STYLE_METALLIC_ROUGHNESS_FACTOR = 3;

    /** The surface normals as colours. */
    public static final int STYLE_NORMAL = 4;

    /** The surface normals with normal maps applied, as colours. */
    public static final int STYLE_NORMAL_MAP = 5;

    /**
     * A renderer that makes its requests through the downloader. Makes no GL call.
     *
     * @param downloader the downloader, which the renderer shares until it dies
     * @throws IllegalStateException when the downloader is closed
     */
    public FloorplanRenderer(OkHttpDownloader downloader) {
        super("renderer");
        pinArgument(downloader);
        try {
            adopt(alloc(downloader));
        } finally {
            unpinArgument(downloader);
        }
    }

    /**
     * Builds the GL objects in the context that is current now: the first one, or a new one
     * after the last was lost. The design stays.
     */
    public void onSurfaceCreated() {
        long handle = pin();
        try {
            onSurfaceCreated(handle);
        } finally {
            unpin();
        }
    }

    /**
     * Sizes the view.
     *
     * @param width in pixels
     * @param height in pixels
     */
    public void onSurfaceChanged(int width, int height) {
        long handle = pin();
        try {
            onSurfaceChanged(handle, width, height);
        } finally {
            unpin();
        }
    }

    /** Lets go of what belongs to a context that is about to go; the design stays. */
    public void onSurfaceDestroyed() {
        long handle = pin();
        try {
            onSurfaceDestroyed(handle);
        } finally {
            unpin();
        }
    }

    /**
     * Asks whether a frame would show something new; it answers true once for each change.
     *
     * @return true when a frame is needed
     */
    public boolean needsRender() {
        long handle = pin();
        try {
            return needsRender(handle);
        } finally {
            unpin();
        }
    }

    /** Draws a frame into the current framebuffer. */
    public void render() {
        long handle = pin();
        try {
            render(handle);
        } finally {
            unpin();
        }
    }

    /**
     * Cuts walls, ceilings, doors and windows at a height, capping what is cut. Furniture is not
     * cut.
     *
     * @param height in metres; 0, or 1000 and above, shows them whole
     */
    public void setCutSection(float height) {
        long handle = pin();
        try {
            setCutSection(handle, height);
        } finally {
            unpin();
        }
    }

    /**
     * Hides each outer wall, with what hangs on it, while the camera is outside it.
     *
     * @param enabled whether walls are hidden so
     */
    public void setXRayWallsEnabled(boolean enabled) {
        long handle = pin();
        try {
            setXRayWallsEnabled(handle, enabled);
        } finally {
            unpin();
        }
    }

    /**
     * Steers the camera with this controller from the next frame on.
     *
     * @param controller an overview or a walkthrough controller
     */
    public void setCameraController(CameraController controller) {
        long handle = pin();
        try {
            pinArgument(controller);
            try {
                setCameraController(handle, controller);
            } finally {
                unpinArgument(controller);
            }
        } finally {
            unpin();
        }
    }

    /**
     * Shows the design; its furniture and materials arrive as they download.
     *
     * @param design the design, which may be closed as soon as this returns
     */
    public void setDesign(Project.Design design) {
        long handle = pin();
        try {
            pinArgument(design);
            try {
                setDesign(handle, design);
            } finally {
                unpinArgument(design);
            }
        } finally {
            unpin();
        }
    }

    /**
     * Logs the frame rate, with the tag "FPS", at most once a second.
     *
     * @param enabled whether the rate is logged
     */
    public void setFPSLoggingEnabled(boolean enabled) {
        long handle = pin();
        try {
            setFPSLoggingEnabled(handle, enabled);
        } finally {
            unpin();
        }
    }

    /**
     * Has no effect.
     *
     * @param enabled ignored
     */
    public void setDebugPicking(boolean enabled) {
        long handle = pin();
        try {
            setDebugPicking(handle, enabled);
        } finally {
            unpin();
        }
    }

    /**
     * The style in which frames are drawn.
     *
     * @return one of the STYLE_ values
     */
    public int getRenderStyle() {
        long handle = pin();
        try {
            return getRenderStyle(handle);
        } finally {
            unpin();
        }
    }

    /**
     * Sets the style in which frames are drawn.
     *
     * @param style one of the STYLE_ values; others are ignored
     */
    public void setRenderStyle(int style) {
        long handle = pin();
        try {
            setRenderStyle(handle, style);
        } finally {
            unpin();
        }
    }

    /**
     * Sets the background: colours spread evenly from the bottom edge of the view to the top
     * edge, or from the left edge to the right edge. No colour gives white.
     *
     * @param colors colours as 0xAARRGGBB
     * @param flag true to run from left to right
     */
    public void setBackgroundGradient(int[] colors, boolean flag) {
        long handle = pin();
        try {
            setBackgroundGradient(handle, colors, flag);
        } finally {
            unpin();
        }
    }

    /**
     * Has no effect.
     *
     * @param x ignored
     * @param y ignored
     */
    public void pick(float x, float y) {
        long handle = pin();
        try {
            pick(handle, x, y);
        } finally {
            unpin();
        }
    }

    /**
     * The centre of the plan's box, with the other floors when they are shown, in plan
     * coordinates: plan x, height and plan y, in metres. The box is empty, and the centre 0, 0,
     * 0, before a design is set. The plan stands in the world turned half around, so the same
     * point in world coordinates, as {@link WalkthroughCameraController#setPosition} takes them,
     * is x = {@code -c[0]}, z = {@code -c[2]}.
     *
     * @return {@code c}: plan x, height, plan y
     */
    public float[] getCenter() {
        long handle = pin();
        try {
            return getCenter(handle);
        } finally {
            unpin();
        }
    }

    /**
     * Lets go of the renderer: at once, or when a call under way on another thread returns.
     * Answers to its requests that arrive afterwards are dropped. Any thread; later calls throw
     * {@link IllegalStateException}.
     */
    @Override
    public void close() {
        super.close();
    }

    @Override
    protected void release(long handle) {
        delete(handle);
    }

    private static native long alloc(OkHttpDownloader downloader);

    private static native void delete(long handle);

    private static native void onSurfaceCreated(long handle);

    private static native void onSurfaceChanged(long handle, int width, int height);

    private static native void onSurfaceDestroyed(long handle);

    private static native boolean needsRender(long handle);

    private static native void render(long handle);

    private static native void setCutSection(long handle, float height);

    private static native void setXRayWallsEnabled(long handle, boolean enabled);

    private static native void setCameraController(long handle, CameraController controller);

    private static native void setDesign(long handle, Project.Design design);

    private static native void setFPSLoggingEnabled(long handle, boolean enabled);

    private static native void setDebugPicking(long handle, boolean enabled);

    private static native int getRenderStyle(long handle);

    private static native void setRenderStyle(long handle, int style);

    private static native void setBackgroundGradient(long handle, int[] colors, boolean flag);

    private static native void pick(long handle, float x, float y);

    private static native float[] getCenter(long handle);
}
