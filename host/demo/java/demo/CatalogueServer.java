package demo;

import com.sun.net.httpserver.HttpExchange;
import com.sun.net.httpserver.HttpServer;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.net.InetAddress;
import java.net.InetSocketAddress;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.TimeUnit;

/**
 * Serves a catalogue folder on loopback, laid out by URL path: a request is answered with the
 * file at its path, the query included; a POST with the file at its path whatever the body.
 * Anything else is a 404. It remembers what it served and what it could not.
 */
final class CatalogueServer implements AutoCloseable {
    /** How the server answers; tests make it misbehave. */
    enum Answers {
        FILES,
        NOT_FOUND,
        GARBAGE,
        NEVER,
    }

    private final Path root;
    private volatile Answers answers = Answers.FILES;
    private volatile long delayMs;
    private volatile boolean closing;
    private final HttpServer server;
    private final ExecutorService workers = Executors.newFixedThreadPool(4);
    private final List<String> served = new ArrayList<>();
    private final List<String> missing = new ArrayList<>();

    CatalogueServer(Path root) throws IOException {
        this.root = root.toAbsolutePath().normalize();
        server = HttpServer.create(new InetSocketAddress(InetAddress.getLoopbackAddress(), 0), 0);
        server.createContext("/", this::answer);
        server.setExecutor(workers);
        server.start();
    }

    /** Where the server listens, as "http://127.0.0.1:port". */
    String origin() {
        InetSocketAddress address = server.getAddress();
        return "http://" + address.getAddress().getHostAddress() + ":" + address.getPort();
    }

    void answer(Answers how) {
        answers = how;
    }

    /** Every answer waits this long first. */
    void delay(long ms) {
        delayMs = ms;
    }

    synchronized List<String> served() {
        return new ArrayList<>(served);
    }

    synchronized List<String> missing() {
        return new ArrayList<>(missing);
    }

    private void answer(HttpExchange exchange) throws IOException {
        pause(answers == Answers.NEVER ? Long.MAX_VALUE : delayMs);
        if (answers == Answers.NOT_FOUND || answers == Answers.NEVER) {
            exchange.sendResponseHeaders(404, -1);
            exchange.close();
            return;
        }
        if (answers == Answers.GARBAGE) {
            send(exchange, "\u0000\u00ffnot what was asked for{[<".getBytes("UTF-8"));
            return;
        }
        try (InputStream body = exchange.getRequestBody()) {
            while (body.read() >= 0) {
                // The body does not choose the answer.
            }
        }
        String target = exchange.getRequestURI().getRawPath();
        String query = exchange.getRequestURI().getRawQuery();
        if (query != null) target += "?" + query;
        Path file = root.resolve(decode(target.substring(1))).normalize();
        boolean found = file.startsWith(root) && Files.isRegularFile(file);
        String line = exchange.getRequestMethod() + " " + target;
        synchronized (this) {
            (found ? served : missing).add(line);
        }
        if (!found) {
            exchange.sendResponseHeaders(404, -1);
            exchange.close();
            return;
        }
        send(exchange, Files.readAllBytes(file));
    }

    private static void send(HttpExchange exchange, byte[] bytes) throws IOException {
        exchange.sendResponseHeaders(200, bytes.length);
        try (OutputStream out = exchange.getResponseBody()) {
            out.write(bytes);
        }
    }

    /** Waits, but not past closing. */
    private void pause(long ms) {
        long end = ms == Long.MAX_VALUE ? Long.MAX_VALUE : System.nanoTime() / 1_000_000 + ms;
        while (!closing && System.nanoTime() / 1_000_000 < end) {
            try {
                Thread.sleep(5);
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
                return;
            }
        }
    }

    /** The file name that a URL path stands for. */
    private static String decode(String path) {
        try {
            return java.net.URLDecoder.decode(path.replace("+", "%2B"), "UTF-8");
        } catch (java.io.UnsupportedEncodingException e) {
            throw new AssertionError(e);
        }
    }

    @Override
    public void close() {
        closing = true;
        server.stop(0);
        workers.shutdownNow();
        try {
            workers.awaitTermination(5, TimeUnit.SECONDS);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }
}
