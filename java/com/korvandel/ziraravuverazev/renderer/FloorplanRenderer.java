package com.korvandel.ziraravuverazev.renderer;

import com.korvandel.ziraravuverazev.NativeLibrary;
import com.korvandel.ziraravuverazev.Project;
import com.korvandel.ziraravuverazev.util.OkHttpDownloader;

/**
 * Draws one design of a project on the GL surface of its thread. Every method but {@link #close}
 * belongs on the GL thread. Downloads arrive on the downloader's threads; poll {@link
 * #needsRender} and call {@link #render} when it says so.
 */
public final class FloorplanRenderer implements AutoCloseable {
    static {
        NativeLibrary.load();
    }

    public static final int STYLE_SHADED = 0;
    public static final int STYLE_AMBIENT_OCCLUSION = 1;
    public static final int STYLE_METALLIC_ROUGHNESS = 2;
    public static final int STYLE_METALLIC_ROUGHNESS_FACTOR = 3;
    public static final int STYLE_NORMAL = 4;
    public static final int STYLE_NORMAL_MAP = 5;

    /** Read by the engine, and by {@link OverviewCameraController#fitFloorplan}. */
    private long ptr;

    public FloorplanRenderer(OkHttpDownloader downloader) {
        ptr = alloc(downloader);
    }

    public void onSurfaceCreated() {
        onSurfaceCreated(live());
    }

    public void onSurfaceChanged(int width, int height) {
        onSurfaceChanged(live(), width, height);
    }

    public void onSurfaceDestroyed() {
        onSurfaceDestroyed(live());
    }

    /** True when a frame would show something new. */
    public boolean needsRender() {
        return needsRender(live());
    }

    public void render() {
        render(live());
    }

    /**
     * Cuts walls, ceilings, doors and windows at this height in metres, capping what is cut; 0,
     * or 1000 and above, shows them whole. Furniture is not cut.
     */
    public void setCutSection(float height) {
        setCutSection(live(), height);
    }

    /** Hides each outer wall, with what hangs on it, while the camera is outside it. */
    public void setXRayWallsEnabled(boolean enabled) {
        setXRayWallsEnabled(live(), enabled);
    }

    public void setCameraController(CameraController controller) {
        setCameraController(live(), controller);
    }

    /** Shows the design; its furniture and materials arrive as they download. */
    public void setDesign(Project.Design design) {
        setDesign(live(), design);
    }

    public void setFPSLoggingEnabled(boolean enabled) {
        setFPSLoggingEnabled(live(), enabled);
    }

    /** Has no effect. */
    public void setDebugPicking(boolean enabled) {
        setDebugPicking(live(), enabled);
    }

    /** One of the STYLE_ values. */
    public int getRenderStyle() {
        return getRenderStyle(live());
    }

    /** One of the STYLE_ values; others are ignored. */
    public void setRenderStyle(int style) {
        setRenderStyle(live(), style);
    }

    /**
     * Colours as 0xAARRGGBB, spread evenly from the bottom edge of the view to the top edge, or
     * from the left edge to the right edge when {@code flag} is set. No colour gives white.
     */
    public void setBackgroundGradient(int[] colors, boolean flag) {
        setBackgroundGradient(live(), colors, flag);
    }

    /** Has no effect. */
    public void pick(float x, float y) {
        pick(live(), x, y);
    }

    /**
     * The centre of the plan's box, with the other floors when they are shown: plan x, height and
     * plan y, in metres. The box is empty, and the centre 0, 0, 0, before a design is set.
     */
    public float[] getCenter() {
        return getCenter(live());
    }

    /**
     * Lets go of the renderer; it is freed once the answers to its requests are in. Any thread.
     */
    @Override
    public synchronized void close() {
        long handle = ptr;
        ptr = 0;
        delete(handle);
    }

    private long live() {
        if (ptr == 0) throw new IllegalStateException("The renderer is closed");
        return ptr;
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
