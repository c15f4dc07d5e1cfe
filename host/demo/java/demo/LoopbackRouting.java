package demo;

import java.io.IOException;
import java.util.Map;
import okhttp3.HttpUrl;
import okhttp3.Interceptor;
import okhttp3.Request;
import okhttp3.Response;

/**
 * Sends the engine's requests for the catalogue's services to the loopback server instead: each
 * service host the engine was built with maps to a folder of the catalogue.
 */
final class LoopbackRouting implements Interceptor {
    private final HttpUrl origin;
    /** From "https://host" as the engine knows it to the folder path that serves it. */
    private final Map<String, String> folders;

    LoopbackRouting(String origin, Map<String, String> folders) {
        this.origin = HttpUrl.parse(origin);
        this.folders = folders;
    }

    @Override
    public Response intercept(Chain chain) throws IOException {
        Request request = chain.request();
        HttpUrl url = request.url();
        String folder = folders.get(url.scheme() + "://" + url.host() + portOf(url));
        if (folder == null) return chain.proceed(request);
        HttpUrl.Builder routed = origin.newBuilder().encodedPath(folder + url.encodedPath());
        routed.encodedQuery(url.encodedQuery());
        return chain.proceed(request.newBuilder().url(routed.build()).build());
    }

    private static String portOf(HttpUrl url) {
        return url.port() == HttpUrl.defaultPort(url.scheme()) ? "" : ":" + url.port();
    }
}
