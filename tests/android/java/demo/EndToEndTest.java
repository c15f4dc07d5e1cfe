package demo;

import com.korvandel.ziraravuverazev.Project;
import com.korvandel.ziraravuverazev.renderer.FloorplanRenderer;
import com.korvandel.ziraravuverazev.renderer.OverviewCameraController;
import com.korvandel.ziraravuverazev.util.OkHttpDownloader;
import java.awt.image.BufferedImage;
import java.io.File;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.Arrays;
import java.util.LinkedHashMap;
import java.util.Map;
import java.util.concurrent.TimeUnit;
import javax.imageio.ImageIO;
import okhttp3.OkHttpClient;

/**
 * The engine as the application drives it: through the Java classes, with OkHttp fetching the
 * sample catalogue from a loopback server. One case per run: {@code EndToEndTest CASE [ARG]}.
 */
public final class EndToEndTest {
    interface Case {
        void run(String argument) throws Exception;
    }

    private static final int WIDTH = 320;
    private static final int HEIGHT = 240;
    private static final int GROUND_FLOOR = 101;
    private static final int LOFT = 201;
    private static final Path SAMPLES = Paths.get(System.getProperty("kv.samples", "samples"));

    private static final Map<String, Case> CASES = new LinkedHashMap<>();

    static {
        CASES.put("sampleThroughOkHttp", EndToEndTest::sampleThroughOkHttp);
        CASES.put("secondDesignWins", EndToEndTest::secondDesignWins);
        CASES.put("badServers", EndToEndTest::badServers);
        CASES.put("closeInAnyOrder", EndToEndTest::closeInAnyOrder);
        CASES.put("everyRendererNative", EndToEndTest::everyRendererNative);
    }

    private static DemoSurface surface;

    public static void main(String[] args) throws Exception {
        Case test = args.length >= 1 ? CASES.get(args[0]) : null;
        if (test == null) {
            System.err.println("Usage: EndToEndTest " + String.join("|", CASES.keySet()) + " [ARG]");
            System.exit(2);
        }
        surface = new DemoSurface(WIDTH, HEIGHT);
        test.run(args.length > 1 ? args[1] : null);
        surface.close();
        System.out.println(args[0] + ": passed");
        System.exit(0);
    }

    static void check(boolean condition, String what) {
        if (!condition) throw new AssertionError(what);
    }

    /** One renderer with its downloader and the sample project, as the application holds them. */
    static final class Showing implements AutoCloseable {
        final CatalogueServer server;
        final OkHttpClient client;
        final OkHttpDownloader downloader;
        final FloorplanRenderer renderer;
        final Project project;
        final OverviewCameraController overview = new OverviewCameraController();

        Showing(CatalogueServer server) throws Exception {
            this.server = server;
            client =
                    new OkHttpClient.Builder()
                            .readTimeout(1, TimeUnit.SECONDS)
                            .addInterceptor(
                                    new LoopbackRouting(
                                            server.origin(), Demo.Manifest.folders(catalogue())))
                            .build();
            downloader = new OkHttpDownloader(client);
            renderer = new FloorplanRenderer(downloader);
            renderer.onSurfaceCreated();
            renderer.onSurfaceChanged(WIDTH, HEIGHT);
            renderer.setCameraController(overview);
            String text =
                    new String(
                            Files.readAllBytes(SAMPLES.resolve("flat.json")), StandardCharsets.UTF_8);
            project = new Project(text.replace(Demo.Manifest.placeholderOrigin(catalogue()), server.origin()));
        }

        void show(int designId) {
            try (Project.Design design = project.findDesign(designId)) {
                renderer.setDesign(design);
            }
            overview.fitFloorplan(renderer);
        }

        /** Frames until the downloads have been answered and the renderer asks for no more. */
        byte[] picture() throws InterruptedException {
            long quietSince = System.nanoTime();
            int served = -1;
            for (int i = 0; i < 3000; ++i) {
                boolean drew = false;
                if (renderer.needsRender()) {
                    renderer.render();
                    drew = true;
                }
                int now = server.served().size() + server.missing().size();
                if (drew || now != served) {
                    served = now;
                    quietSince = System.nanoTime();
                } else if (System.nanoTime() - quietSince > TimeUnit.MILLISECONDS.toNanos(1500)) {
                    break;
                }
                Thread.sleep(5);
            }
            renderer.render();
            return surface.readPixels();
        }

        byte[] slantedPicture() throws InterruptedException {
            picture();
            overview.setViewTilt(55);
            overview.setViewRotation(25);
            return picture();
        }

        @Override
        public void close() {
            renderer.onSurfaceDestroyed();
            renderer.close();
            downloader.close();
            project.close();
            overview.close();
            client.dispatcher().executorService().shutdown();
        }
    }

    static Path catalogue() {
        return SAMPLES.resolve("catalogue");
    }

    /** Pixels whose channels differ by more than a little. */
    static int differingPixels(byte[] a, byte[] b) {
        int differing = 0;
        for (int i = 0; i < a.length; i += 4) {
            for (int c = 0; c < 4; ++c) {
                if (Math.abs((a[i + c] & 255) - (b[i + c] & 255)) > 8) {
                    ++differing;
                    break;
                }
            }
        }
        return differing;
    }

    static void expectSame(byte[] actual, byte[] expected, String what) throws Exception {
        int differing = differingPixels(actual, expected);
        if (differing > WIDTH * HEIGHT / 200) {
            save(actual, what + "-actual.png");
            save(expected, what + "-expected.png");
            throw new AssertionError(what + ": " + differing + " pixels differ");
        }
    }

    static void save(byte[] rgba, String name) throws Exception {
        BufferedImage image = new BufferedImage(WIDTH, HEIGHT, BufferedImage.TYPE_INT_ARGB);
        for (int i = 0; i < WIDTH * HEIGHT; ++i) {
            int argb = (rgba[i * 4 + 3] & 255) << 24 | (rgba[i * 4] & 255) << 16
                    | (rgba[i * 4 + 1] & 255) << 8 | (rgba[i * 4 + 2] & 255);
            image.setRGB(i % WIDTH, i / WIDTH, argb);
        }
        File out = new File(System.getProperty("kv.output", "."), name);
        out.getParentFile().mkdirs();
        ImageIO.write(image, "png", out);
        System.err.println("Picture left at " + out);
    }

    static byte[] read(String path) throws Exception {
        BufferedImage image = ImageIO.read(new File(path));
        byte[] rgba = new byte[WIDTH * HEIGHT * 4];
        for (int i = 0; i < WIDTH * HEIGHT; ++i) {
            int argb = image.getRGB(i % WIDTH, i / WIDTH);
            rgba[i * 4] = (byte) (argb >> 16);
            rgba[i * 4 + 1] = (byte) (argb >> 8);
            rgba[i * 4 + 2] = (byte) argb;
            rgba[i * 4 + 3] = (byte) (argb >>> 24);
        }
        return rgba;
    }

    /** The furnished sample comes out as the engine draws it with no Java in between. */
    static void sampleThroughOkHttp(String referencePath) throws Exception {
        try (CatalogueServer server = new CatalogueServer(catalogue());
                Showing showing = new Showing(server)) {
            showing.show(GROUND_FLOOR);
            byte[] picture = showing.slantedPicture();
            check(server.missing().isEmpty(), "the catalogue lacks " + server.missing());
            expectSame(picture, read(referencePath), "sampleThroughOkHttp");
        }
    }

    /** With slow answers, the design set last is the one that ends up furnished. */
    static void secondDesignWins(String unused) throws Exception {
        byte[] expected;
        try (CatalogueServer server = new CatalogueServer(catalogue());
                Showing showing = new Showing(server)) {
            showing.show(GROUND_FLOOR);
            expected = showing.slantedPicture();
        }
        try (CatalogueServer server = new CatalogueServer(catalogue());
                Showing showing = new Showing(server)) {
            server.delay(150);
            showing.show(LOFT);
            showing.show(GROUND_FLOOR);
            expectSame(showing.slantedPicture(), expected, "secondDesignWins");
        }
    }

    /** A server that fails, talks nonsense or never answers still leaves walls and floors. */
    static void badServers(String unused) throws Exception {
        byte[] blank;
        try (CatalogueServer server = new CatalogueServer(catalogue());
                Showing showing = new Showing(server)) {
            blank = showing.picture();
        }
        byte[] first = null;
        for (CatalogueServer.Answers answers :
                new CatalogueServer.Answers[] {
                    CatalogueServer.Answers.NOT_FOUND,
                    CatalogueServer.Answers.GARBAGE,
                    CatalogueServer.Answers.NEVER
                }) {
            try (CatalogueServer server = new CatalogueServer(catalogue());
                    Showing showing = new Showing(server)) {
                server.answer(answers);
                showing.show(GROUND_FLOOR);
                byte[] picture = showing.slantedPicture();
                check(differingPixels(picture, blank) > WIDTH * HEIGHT / 10,
                        answers + ": the walls and floors are missing");
                if (first == null) {
                    first = picture;
                } else {
                    expectSame(picture, first, "badServers-" + answers);
                }
            }
        }
    }

    /** Handles closed in any order while answers are on their way. */
    static void closeInAnyOrder(String unused) throws Exception {
        String[][] orders = {
            {"renderer", "downloader", "design", "project"},
            {"downloader", "renderer", "project", "design"},
            {"project", "design", "downloader", "renderer"},
            {"design", "downloader", "project", "renderer"},
        };
        for (String[] order : orders) {
            try (CatalogueServer server = new CatalogueServer(catalogue())) {
                server.delay(40);
                OkHttpClient client =
                        new OkHttpClient.Builder()
                                .addInterceptor(
                                        new LoopbackRouting(
                                                server.origin(), Demo.Manifest.folders(catalogue())))
                                .build();
                OkHttpDownloader downloader = new OkHttpDownloader(client);
                FloorplanRenderer renderer = new FloorplanRenderer(downloader);
                renderer.onSurfaceCreated();
                renderer.onSurfaceChanged(WIDTH, HEIGHT);
                String text =
                        new String(
                                Files.readAllBytes(SAMPLES.resolve("flat.json")),
                                StandardCharsets.UTF_8);
                Project project = new Project(text);
                Project.Design design = project.findDesign(GROUND_FLOOR);
                renderer.setDesign(design);
                renderer.render();
                Thread.sleep(60);
                for (String handle : order) {
                    switch (handle) {
                        case "renderer": renderer.close(); break;
                        case "downloader": downloader.close(); break;
                        case "design": design.close(); break;
                        default: project.close(); break;
                    }
                }
                renderer.close();
                downloader.close();
                Thread.sleep(300);
                client.dispatcher().executorService().shutdown();
                System.out.println("closed in order " + Arrays.toString(order));
            }
        }
        // A renderer made with a closed downloader is refused like any other use of it.
        OkHttpDownloader idle = new OkHttpDownloader(new OkHttpClient());
        idle.close();
        try {
            new FloorplanRenderer(idle).close();
            throw new AssertionError("a renderer was made with a closed downloader");
        } catch (IllegalStateException expected) {
            idle.close();
        }
    }

    /** The renderer's remaining natives, each as the application would call it. */
    static void everyRendererNative(String unused) throws Exception {
        try (CatalogueServer server = new CatalogueServer(catalogue());
                Showing showing = new Showing(server)) {
            FloorplanRenderer renderer = showing.renderer;
            check(Arrays.equals(renderer.getCenter(), new float[] {0, 0, 0}), "centre of nothing");
            renderer.setRenderStyle(FloorplanRenderer.STYLE_AMBIENT_OCCLUSION);
            check(renderer.getRenderStyle() == 1, "style 1 comes back");
            renderer.setRenderStyle(6);
            renderer.setRenderStyle(-1);
            check(renderer.getRenderStyle() == 1, "styles out of range are ignored");
            renderer.setRenderStyle(FloorplanRenderer.STYLE_SHADED);
            renderer.setBackgroundGradient(new int[] {0xff000000, 0x80ff8000}, true);
            renderer.setBackgroundGradient(new int[0], false);
            renderer.setFPSLoggingEnabled(true);
            renderer.setDebugPicking(true);
            renderer.pick(10, 10);
            showing.show(GROUND_FLOOR);
            float[] centre = renderer.getCenter();
            check(centre.length == 3 && (centre[0] != 0 || centre[2] != 0), "centre of the flat");
            renderer.setCutSection(1.2f);
            renderer.setXRayWallsEnabled(true);
            showing.picture();
            renderer.setXRayWallsEnabled(false);
            renderer.setCutSection(0);
            renderer.setFPSLoggingEnabled(false);
            renderer.onSurfaceDestroyed();
            renderer.render();
            renderer.onSurfaceCreated();
            renderer.onSurfaceChanged(WIDTH, HEIGHT);
            showing.picture();
        }
    }
}
