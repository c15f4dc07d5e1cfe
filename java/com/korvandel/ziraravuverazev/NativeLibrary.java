package com.korvandel.ziraravuverazev;

/** Loads the engine once, before the first native call of any class. */
public final class NativeLibrary {
    private static boolean loaded;

    private NativeLibrary() {}

    /** Loads libkvviewer from the library path; later calls do nothing. */
    public static synchronized void load() {
        if (!loaded) {
            System.loadLibrary("kvviewer");
            loaded = true;
        }
    }
}
