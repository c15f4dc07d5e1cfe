package com.korvandel.ziraravuverazev.util;

import com.korvandel.ziraravuverazev.NativeLibrary;

/** The engine's log level, for the whole process. */
public final class NativeLogging {
    static {
        NativeLibrary.load();
    }

    public static final int SILENT = 0;
    public static final int ERROR = 1;
    public static final int WARNING = 2;
    public static final int INFO = 3;
    public static final int DEBUG = 4;
    public static final int VERBOSE = 5;

    private NativeLogging() {}

    /** Lines up to this level are logged; 0 (the default) logs nothing. Other values are ignored. */
    public static native void setLogLevel(int level);
}
