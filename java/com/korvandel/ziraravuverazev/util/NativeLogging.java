package com.korvandel.ziraravuverazev.util;

import com.korvandel.ziraravuverazev.NativeLibrary;

/** The engine's log level, for the whole process. */
public final class NativeLogging {
    static {
        NativeLibrary.load();
    }

    /** Nothing is logged. */
    public static final int SILENT = 0;

    /** Errors only. */
    public static final int ERROR = 1;

    /** Errors and warnings. */
    public static final int WARNING = 2;

    /** Also what the engine does. */
    public static final int INFO = 3;

    /** Also details for finding faults. */
    public static final int DEBUG = 4;

    /** Everything. */
    public static final int VERBOSE = 5;

    private NativeLogging() {}

    /**
     * Sets what is logged, to the platform's log.
     *
     * @param level lines up to this level are logged; 0 (the default) logs nothing; other values
     *     are ignored
     */
    public static native void setLogLevel(int level);
}
