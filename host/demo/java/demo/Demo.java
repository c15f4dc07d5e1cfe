package demo;

import com.korvandel.ziraravuverazev.Floor;
import com.korvandel.ziraravuverazev.Project;
import com.korvandel.ziraravuverazev.renderer.FloorplanRenderer;
import com.korvandel.ziraravuverazev.renderer.OverviewCameraController;
import com.korvandel.ziraravuverazev.renderer.WalkthroughCameraController;
import com.korvandel.ziraravuverazev.util.NativeLogging;
import com.korvandel.ziraravuverazev.util.OkHttpDownloader;
import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.HashMap;
import java.util.Map;
import java.util.Properties;
import java.util.concurrent.TimeUnit;
import javax.imageio.ImageIO;
import okhttp3.Dispatcher;
import okhttp3.OkHttpClient;

/**
 * Does on a desktop what the application does on a phone: reads a project, lists its floors,
 * serves the sample catalogue on loopback, shows one design while its furniture downloads, and
 * writes what it shows as PNG files.
 */
public final class Demo {
    private static final long LOAD_LIMIT_MS = 60_000;

    private final Options options;
    private OkHttpClient client;
    private int written;

    private Demo(Options options) {
        this.options = options;
    }

    public static void main(String[] args) {
        Options options;
        try {
            options = Options.parse(args);
        } catch (IllegalArgumentException e) {
            System.err.println("demo: " + e.getMessage());
            System.err.println(Options.USAGE);
            System.exit(2);
            return;
        }
        try {
            new Demo(options).run();
        } catch (DemoFailure e) {
            System.err.println("demo: " + e.getMessage());
            System.exit(1);
        } catch (Throwable e) {
            System.err.println("demo: " + e);
            System.exit(1);
        }
        System.exit(0);
    }

    private void run() throws Exception {
        long start = System.nanoTime();
        NativeLogging.setLogLevel(options.logLevel);
        String text = readProject(options.project);
        try (CatalogueServer server = new CatalogueServer(options.catalogue)) {
            text = text.replace(Manifest.placeholderOrigin(options.catalogue), server.origin());
            Project project = newProject(text);
            Project.Design design = chooseDesign(project);
            client = httpClient(server.origin());
            OkHttpDownloader downloader = new OkHttpDownloader(client);
            try (DemoSurface surface = new DemoSurface(options.width, options.height)) {
                FloorplanRenderer renderer = new FloorplanRenderer(downloader);
                show(renderer, design, surface);
                renderer.onSurfaceDestroyed();
                renderer.close();
            }
            downloader.close();
            design.close();
            project.close();
            client.dispatcher().executorService().shutdown();
            report(server, start);
        }
    }

    private static String readProject(Path path) throws IOException {
        if (!Files.isRegularFile(path)) throw new DemoFailure(path + ": no such file");
        return new String(Files.readAllBytes(path), StandardCharsets.UTF_8);
    }

    private Project newProject(String text) {
        try {
            return new Project(text);
        } catch (IllegalArgumentException e) {
            throw new DemoFailure(options.project + " holds no project");
        }
    }

    private Project.Design chooseDesign(Project project) {
        Floor[] floors = project.getFloors();
        int chosen = options.designId;
        System.out.println("Project " + options.project + ":");
        for (Floor floor : floors) {
            System.out.println("  floor " + floor.id + " \"" + floor.name + "\"");
            for (com.korvandel.ziraravuverazev.Design design : floor.designs) {
                if (chosen < 0) chosen = design.id;
                System.out.println("    design " + design.id + " \"" + design.name + "\"");
            }
        }
        Project.Design design = chosen < 0 ? null : project.findDesign(chosen);
        if (design == null) {
            throw new DemoFailure(
                    chosen < 0 ? "the project has no design" : "the project has no design " + chosen);
        }
        System.out.println("Showing design " + chosen + ".");
        return design;
    }

    private OkHttpClient httpClient(String origin) throws IOException {
        OkHttpClient made =
                new OkHttpClient.Builder()
                        .addInterceptor(
                                new LoopbackRouting(origin, Manifest.folders(options.catalogue)))
                        .build();
        // One host serves the whole catalogue here; OkHttp's default of 5 at a time would make the
        // sample's 42 downloads wait in line.
        made.dispatcher().setMaxRequestsPerHost(16);
        return made;
    }

    private void show(FloorplanRenderer renderer, Project.Design design, DemoSurface surface)
            throws Exception {
        renderer.onSurfaceCreated();
        renderer.onSurfaceChanged(surface.width, surface.height);
        renderer.setRenderStyle(options.style);
        OverviewCameraController overview = new OverviewCameraController();
        renderer.setCameraController(overview);
        renderer.setDesign(design);
        overview.fitFloorplan(renderer);
        settle(renderer);
        // The fit looks straight down; a slanted view shows the walls too, from a little further.
        overview.setViewTilt(55);
        overview.setViewRotation(25);
        overview.setViewDistance(overview.getViewDistance() * 1.2f);
        write(renderer, surface, "overview.png");

        renderer.setCutSection(1.2f);
        write(renderer, surface, "cut.png");
        renderer.setCutSection(0);

        renderer.setXRayWallsEnabled(true);
        write(renderer, surface, "xray.png");
        renderer.setXRayWallsEnabled(false);

        WalkthroughCameraController walk = new WalkthroughCameraController();
        float[] center = renderer.getCenter();
        renderer.setCameraController(walk);
        // The box is kept in plan coordinates; the plan stands in the world turned half around.
        walk.setPosition(-center[0], -center[2]);
        walk.setOrientationMatrix(upright(liveliestHeading(renderer, surface, walk)));
        write(renderer, surface, "walkthrough.png");
        overview.close();
        walk.close();
    }

    /**
     * The heading, in degrees, at which the view from the middle of the plan shows the most: a
     * blank wall right in front of the eye makes a poor picture of a home.
     */
    private int liveliestHeading(
            FloorplanRenderer renderer, DemoSurface surface, WalkthroughCameraController walk)
            throws InterruptedException {
        int best = 0;
        double bestSpread = -1;
        for (int heading = 0; heading < 360; heading += 45) {
            walk.setOrientationMatrix(upright(heading));
            settle(renderer);
            renderer.render();
            double spread = brightnessSpread(surface.readPixels());
            if (spread > bestSpread) {
                bestSpread = spread;
                best = heading;
            }
        }
        return best;
    }

    private static double brightnessSpread(byte[] rgba) {
        double sum = 0;
        double squares = 0;
        int count = 0;
        for (int i = 0; i + 3 < rgba.length; i += 4 * 7) {
            double brightness = (rgba[i] & 255) + (rgba[i + 1] & 255) + (rgba[i + 2] & 255);
            sum += brightness;
            squares += brightness * brightness;
            ++count;
        }
        double mean = sum / count;
        return squares / count - mean * mean;
    }

    /**
     * The rotation matrix of a device held upright and turned to {@code degrees}, column by
     * column as the sensor gives it.
     */
    static float[] upright(int degrees) {
        double a = Math.toRadians(degrees);
        float c = (float) Math.cos(a);
        float s = (float) Math.sin(a);
        // Turned about the vertical by -degrees after being tipped up from lying flat.
        return new float[] {c, 0, s, 0, s, 0, -c, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    }

    /**
     * Draws while downloads arrive, until no request is queued or running and no frame is needed.
     * A download's answer is handed to the engine before OkHttp counts its call as done, and the
     * requests that the answer starts are queued before that, so a dispatcher seen idle before a
     * frame that turned out not to be needed means that everything has arrived and been drawn.
     */
    private void settle(FloorplanRenderer renderer) throws InterruptedException {
        long start = System.nanoTime();
        while (true) {
            boolean idle = isIdle(client.dispatcher());
            if (renderer.needsRender()) {
                renderer.render();
            } else if (idle) {
                return;
            }
            if (TimeUnit.NANOSECONDS.toMillis(System.nanoTime() - start) > LOAD_LIMIT_MS) {
                System.out.println("Some downloads did not end within a minute.");
                return;
            }
            Thread.sleep(10);
        }
    }

    private static boolean isIdle(Dispatcher dispatcher) {
        // The dispatcher's own lock, so that a call moving from queued to running is seen once.
        synchronized (dispatcher) {
            return dispatcher.queuedCallsCount() == 0 && dispatcher.runningCallsCount() == 0;
        }
    }

    private void write(FloorplanRenderer renderer, DemoSurface surface, String name)
            throws Exception {
        settle(renderer);
        renderer.render();
        byte[] rgba = surface.readPixels();
        BufferedImage image =
                new BufferedImage(surface.width, surface.height, BufferedImage.TYPE_INT_ARGB);
        for (int y = 0; y < surface.height; ++y) {
            for (int x = 0; x < surface.width; ++x) {
                int i = (y * surface.width + x) * 4;
                int argb = (rgba[i + 3] & 255) << 24 | (rgba[i] & 255) << 16
                        | (rgba[i + 1] & 255) << 8 | (rgba[i + 2] & 255);
                image.setRGB(x, y, argb);
            }
        }
        Files.createDirectories(options.out);
        File file = options.out.resolve(name).toFile();
        ImageIO.write(image, "png", file);
        System.out.println("Wrote " + file);
        ++written;
    }

    private void report(CatalogueServer server, long start) {
        for (String line : server.missing()) System.out.println("Not in the catalogue: " + line);
        long ms = TimeUnit.NANOSECONDS.toMillis(System.nanoTime() - start);
        System.out.printf(
                "demo: wrote %d pictures to %s in %.1f s; the catalogue served %d downloads%n",
                written, options.out, ms / 1000.0, server.served().size());
    }

    /** A failure that ends the demo with one line. */
    static final class DemoFailure extends RuntimeException {
        private static final long serialVersionUID = 1L;

        DemoFailure(String message) {
            super(message);
        }
    }

    /** What the command line says. */
    static final class Options {
        static final String USAGE =
                "usage: scripts/demo [FILE] [--design ID] [--style 0-5] [--size WxH] [--out DIR]"
                        + " [--catalogue DIR] [--log 0-5]";

        Path project = Paths.get("samples/flat.json");
        Path catalogue = Paths.get("samples/catalogue");
        Path out = Paths.get("out");
        int designId = -1;
        int style = FloorplanRenderer.STYLE_SHADED;
        int width = 1280;
        int height = 720;
        int logLevel = NativeLogging.ERROR;

        static Options parse(String[] args) {
            Options options = new Options();
            for (int i = 0; i < args.length; ++i) {
                String arg = args[i];
                if (!arg.startsWith("--")) {
                    options.project = Paths.get(arg);
                    continue;
                }
                if (i + 1 >= args.length) throw new IllegalArgumentException(arg + " needs a value");
                String value = args[++i];
                switch (arg) {
                    case "--design": options.designId = number(arg, value, 0, Integer.MAX_VALUE); break;
                    case "--style": options.style = number(arg, value, 0, 5); break;
                    case "--out": options.out = Paths.get(value); break;
                    case "--catalogue": options.catalogue = Paths.get(value); break;
                    case "--log": options.logLevel = number(arg, value, 0, 5); break;
                    case "--size": {
                        String[] parts = value.split("x");
                        if (parts.length != 2) throw new IllegalArgumentException("--size takes WxH");
                        options.width = number(arg, parts[0], 1, 8192);
                        options.height = number(arg, parts[1], 1, 8192);
                        break;
                    }
                    default: throw new IllegalArgumentException("unknown option " + arg);
                }
            }
            return options;
        }

        private static int number(String option, String value, int least, int most) {
            try {
                int number = Integer.parseInt(value);
                if (number >= least && number <= most) return number;
            } catch (NumberFormatException e) {
                // Reported below.
            }
            throw new IllegalArgumentException(option + " takes a number from " + least + " to " + most);
        }
    }

    /** What the catalogue's manifest and the engine's build settings say about the services. */
    static final class Manifest {
        static String placeholderOrigin(Path catalogue) throws IOException {
            String manifest = read(catalogue);
            String value = stringMember(manifest, "placeholderOrigin");
            return value == null ? "\u0000" : value;
        }

        /** From each service address the engine was built with to its folder of the catalogue. */
        static Map<String, String> folders(Path catalogue) throws IOException {
            String manifest = read(catalogue);
            Properties endpoints = new Properties();
            try (InputStream in = Demo.class.getResourceAsStream("/demo/endpoints.properties")) {
                endpoints.load(in);
            }
            Map<String, String> folders = new HashMap<>();
            for (String setting : endpoints.stringPropertyNames()) {
                String folder = stringMember(manifest, setting);
                if (folder != null) folders.put(endpoints.getProperty(setting), folder);
            }
            return folders;
        }

        private static String read(Path catalogue) throws IOException {
            Path manifest = catalogue.resolve("manifest.json");
            if (!Files.isRegularFile(manifest)) return "{}";
            return new String(Files.readAllBytes(manifest), StandardCharsets.UTF_8);
        }

        /** The string value of the first member of that name; the manifest is flat enough. */
        private static String stringMember(String json, String name) {
            java.util.regex.Matcher match =
                    java.util.regex.Pattern.compile("\"" + name + "\"\\s*:\\s*\"([^\"]*)\"")
                            .matcher(json);
            return match.find() ? match.group(1) : null;
        }
    }
}
