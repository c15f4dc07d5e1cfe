import java.util.ArrayList;
import java.util.List;

/** Stands in for the Java downloader: it records the requests and answers none by itself. */
public final class RecordingDownloader {
    public final List<String> requests = new ArrayList<>();
    /** Requests to this URL throw, as OkHttp does for a URL that it refuses. */
    public String refuse = "";

    /** The first request to this URL sets {@code holding}, waits for {@code release}, then throws. */
    public volatile String holdThenRefuse = "";

    public volatile boolean holding;
    public volatile boolean release;

    public void get(String url) {
        if (url.equals(holdThenRefuse)) {
            holdThenRefuse = "";
            holding = true;
            while (!release) Thread.yield();
            throw new IllegalArgumentException("refused");
        }
        record(url);
    }

    private synchronized void record(String url) {
        if (url.equals(refuse)) throw new IllegalArgumentException("refused");
        requests.add("GET " + url);
    }

    public synchronized void post(String url, byte[] body) {
        if (url.equals(refuse)) throw new IllegalArgumentException("refused");
        requests.add("POST " + url + " " + new String(body, java.nio.charset.StandardCharsets.UTF_8));
    }

    public synchronized String[] takeRequests() {
        String[] taken = requests.toArray(new String[0]);
        requests.clear();
        return taken;
    }
}
