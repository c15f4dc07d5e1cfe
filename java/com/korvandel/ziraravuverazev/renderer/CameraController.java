package com.korvandel.ziraravuverazev.renderer;

import com.korvandel.ziraravuverazev.NativeObject;

/**
 * A camera controller that a {@link FloorplanRenderer} can use. Closing it is safe on any thread;
 * a renderer that uses this controller keeps it working until it gets another one.
 */
public abstract class CameraController extends NativeObject {
    CameraController(long handle) {
        super("camera controller");
        adopt(handle);
    }
}
