package com.korvandel.ziraravuverazev.util;

import com.korvandel.ziraravuverazev.NativeLibrary;
import com.korvandel.ziraravuverazev.NativeObject;
import java.io.IOException;
import java.util.HashSet;
import java.util.Set;
import okhttp3.Call;
import okhttp3.Callback;
import okhttp3.HttpUrl;
import okhttp3.MediaType;
import okhttp3.OkHttpClient;
import okhttp3.Request;
import okhttp3.RequestBody;
import okhttp3.Response;
import okhttp3.ResponseBody;

/**
 * Carries the engine's HTTP requests on OkHttp. Every request that the engine makes is answered
 * exactly once, on one of OkHttp's threads: with the body of a 2xx response, or as failed (any
 * other status, a transport error, a URL that OkHttp refuses, or closing).
 *
 * <p>Give it to one {@code FloorplanRenderer}. Closing it fails what is still on its way; the
 * native side lets go of the handle only after the last of those answers has been delivered.
 *
 * <p>Use one {@link OkHttpClient} for the whole app. Its dispatcher runs at most 5 requests to one
 * host at a time by default, and a design asks for dozens of models and pictures at once: raise
 * {@code client.dispatcher().setMaxRequestsPerHost} for a faster first picture.
 */
public final class OkHttpDownloader extends NativeObject {
    static {
        NativeLibrary.load();
    }

    private static final MediaType JSON = MediaType.parse("application/json; charset=utf-8");

    private final OkHttpClient client;
    private final Object lock = new Object();
    private final Set<Call> calls = new HashSet<>();
    private boolean closed;

    /**
     * A downloader that makes the engine's requests with this client.
     *
     * @param client the client, shared with the rest of the app
     */
    public OkHttpDownloader(OkHttpClient client) {
        super("downloader");
        this.client = client;
        adopt(alloc());
    }

    /**
     * Called by the engine, on any thread. An exception fails the request on the native side,
     * which is how a refused URL and a request after closing are reported.
     */
    @SuppressWarnings("unused")
    private void get(String url) {
        start(url, new Request.Builder().url(parse(url)).build());
    }

    /** Called by the engine, on any thread; as {@link #get}. */
    @SuppressWarnings("unused")
    private void post(String url, byte[] body) {
        start(url, new Request.Builder().url(parse(url)).post(RequestBody.create(JSON, body)).build());
    }

    private static HttpUrl parse(String url) {
        HttpUrl parsed = HttpUrl.parse(url);
        if (parsed == null) throw new IllegalArgumentException("Not an HTTP URL: " + url);
        return parsed;
    }

    private void start(final String url, Request request) {
        final Call call = client.newCall(request);
        // Each call keeps the native side pinned until its one answer has been delivered.
        final long handle;
        synchronized (lock) {
            if (closed) throw new IllegalStateException("The downloader is closed");
            handle = pin();
            calls.add(call);
        }
        call.enqueue(
                new Callback() {
                    @Override
                    public void onFailure(Call failed, IOException e) {
                        answer(call, handle, url, null);
                    }

                    @Override
                    public void onResponse(Call done, Response response) {
                        byte[] bytes = null;
                        try (ResponseBody body = response.body()) {
                            if (response.isSuccessful() && body != null) bytes = body.bytes();
                        } catch (IOException e) {
                            bytes = null;
                        }
                        answer(call, handle, url, bytes);
                    }
                });
    }

    /** Hands the one outcome of a call to the engine; a null body is a failure. */
    private void answer(Call call, long handle, String url, byte[] bytes) {
        synchronized (lock) {
            if (!calls.remove(call)) return;
        }
        try {
            if (bytes != null) {
                downloadFinished(handle, url, bytes);
            } else {
                downloadFailed(handle, url);
            }
        } finally {
            unpin();
        }
    }

    /** Fails every request still on its way; later requests fail at once. Any thread. */
    @Override
    public void close() {
        Call[] running;
        long handle;
        synchronized (lock) {
            if (closed) return;
            closed = true;
            running = calls.toArray(new Call[0]);
            handle = pin();
        }
        try {
            destroy(handle);
        } finally {
            unpin();
        }
        for (Call call : running) call.cancel();
        super.close();
    }

    @Override
    protected void release(long handle) {
        delete(handle);
    }

    private native long alloc();

    private static native void delete(long handle);

    private static native void destroy(long handle);

    private static native void downloadFinished(long handle, String url, byte[] data);

    private static native void downloadFailed(long handle, String url);
}
