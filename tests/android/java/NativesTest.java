import com.korvandel.ziraravuverazev.Design;
import com.korvandel.ziraravuverazev.Floor;
import com.korvandel.ziraravuverazev.NativeObject;
import com.korvandel.ziraravuverazev.Project;
import com.korvandel.ziraravuverazev.renderer.FloorplanRenderer;
import com.korvandel.ziraravuverazev.renderer.OverviewCameraController;
import com.korvandel.ziraravuverazev.renderer.WalkthroughCameraController;
import com.korvandel.ziraravuverazev.util.NativeLogging;
import com.korvandel.ziraravuverazev.util.OkHttpDownloader;
import java.util.LinkedHashMap;
import java.util.Map;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.ThreadLocalRandom;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.atomic.AtomicReference;
import okhttp3.OkHttpClient;

/**
 * Calls the natives through the application's classes, one case per run: {@code java
 * NativesTest CASE}. A failed check ends the run with a message and a non-zero status.
 */
public final class NativesTest {
    interface Case {
        void run() throws Exception;
    }

    private static final Map<String, Case> CASES = new LinkedHashMap<>();

    static {
        CASES.put("overviewController", NativesTest::overviewController);
        CASES.put("walkthroughController", NativesTest::walkthroughController);
        CASES.put("logLevel", NativesTest::logLevel);
        CASES.put("projectText", NativesTest::projectText);
        CASES.put("projectFloors", NativesTest::projectFloors);
        CASES.put("manyFloors", NativesTest::manyFloors);
        CASES.put("closeWhileCalling", NativesTest::closeWhileCalling);
    }

    public static void main(String[] args) throws Exception {
        Case test = args.length == 1 ? CASES.get(args[0]) : null;
        if (test == null) {
            System.err.println("Usage: NativesTest " + String.join("|", CASES.keySet()));
            System.exit(2);
        }
        test.run();
        System.out.println(args[0] + ": passed");
    }

    static void check(boolean condition, String what) {
        if (!condition) throw new AssertionError(what);
    }

    static void expectThrows(Class<? extends Throwable> type, Case body, String what)
            throws Exception {
        try {
            body.run();
        } catch (Throwable thrown) {
            check(type.isInstance(thrown), what + ": threw " + thrown);
            return;
        }
        throw new AssertionError(what + ": threw nothing");
    }

    static void overviewController() throws Exception {
        OverviewCameraController controller = new OverviewCameraController();
        check(controller.getViewDistance() == 15, "default distance");
        check(controller.getViewTilt() == 90, "default tilt");
        check(controller.getViewRotation() == 0, "default rotation");
        check(controller.getViewOffsetX() == 0 && controller.getViewOffsetY() == 0, "offsets");
        controller.setViewDistance(150);
        check(controller.getViewDistance() == 100, "distance is clamped");
        controller.setViewRotation(30);
        check(controller.getViewRotation() == 30, "rotation");
        controller.setViewTilt(45);
        check(controller.getViewTilt() == 45, "tilt");
        controller.setViewOffsetX(1);
        controller.setViewOffsetY(-2);
        check(controller.getViewOffsetX() == 1 && controller.getViewOffsetY() == -2, "offsets set");
        controller.translateOffset(1, 2);
        controller.close();
        controller.close();
        expectThrows(IllegalStateException.class, controller::getViewTilt, "closed controller");
    }

    static void walkthroughController() throws Exception {
        WalkthroughCameraController controller = new WalkthroughCameraController();
        float[] identity = new float[16];
        for (int i = 0; i < 16; i += 5) identity[i] = 1;
        controller.setOrientationMatrix(identity);
        controller.setDeviceRotation(90);
        controller.movePlanar(0, -1);
        controller.setPosition(2, 3);
        expectThrows(
                IllegalArgumentException.class,
                () -> controller.setOrientationMatrix(new float[15]),
                "short matrix");
        expectThrows(
                IllegalArgumentException.class,
                () -> controller.setOrientationMatrix(null),
                "no matrix");
        controller.close();
    }

    static void logLevel() {
        for (int level : new int[] {-1, 6, 0, 5, NativeLogging.SILENT}) {
            NativeLogging.setLogLevel(level);
        }
    }

    static void projectText() throws Exception {
        for (String text : new String[] {"", "  \n\t", "x{}", "\uFEFF{}", "{\"floors\": [", "<kvml"}) {
            expectThrows(IllegalArgumentException.class, () -> new Project(text), "'" + text + "'");
        }
        try (Project empty = new Project(" \n {}")) {
            check(empty.getFloors().length == 0, "{} is a project without floors");
            check(empty.findDesign(1) == null, "no design in {}");
        }
    }

    static final String TWO_FLOORS =
            "{\"name\": \"Home\", \"floors\": ["
                    + "{\"id\": 7, \"name\": \"Ground \uD83C\uDFE0\", \"designs\": ["
                    + "{\"id\": 3, \"name\": \"Plan A\"}, {\"id\": 4, \"name\": \"Plan B\"}]},"
                    + "{\"id\": 8, \"name\": \"Attic\", \"designs\": [{\"id\": 3, \"name\": \"Again\"}]},"
                    + "{\"id\": 9, \"name\": \"Empty\"},"
                    + "{\"id\": 10, \"name\": \"Roof \\ud83c\\udfe0\"}]}";

    static void projectFloors() throws Exception {
        Project project = new Project(TWO_FLOORS);
        Floor[] floors = project.getFloors();
        check(floors.length == 4, "four floors");
        check(floors[3].name.equals("Roof \uD83C\uDFE0"), "escaped emoji comes back whole");
        expectThrows(
                IllegalArgumentException.class,
                () -> new Project("{\"name\": \"Half \\ud800\"}"),
                "half an emoji is no JSON, and does not abort the VM");
        check(floors[0].id == 7 && floors[0].name.equals("Ground \uD83C\uDFE0"), "name kept whole");
        check(floors[0].designs.length == 2 && floors[0].designs[1].name.equals("Plan B"), "order");
        check(floors[2].designs.length == 0, "a floor without designs");
        check(project.findDesign(99) == null, "unknown id");

        Project.Design first = project.findDesign(3);
        Project.Design second = project.findDesign(3);
        check(first != null && second != null && first != second, "two handles");
        project.close();
        first.close();
        second.close();
        second.close();
        project.close();
        expectThrows(IllegalStateException.class, project::getFloors, "closed project");
    }

    static void manyFloors() throws Exception {
        StringBuilder text = new StringBuilder("{\"floors\": [");
        for (int i = 0; i < 3000; ++i) {
            if (i > 0) text.append(',');
            text.append("{\"id\": ").append(i).append(", \"designs\": [{\"id\": ").append(i).append("}]}");
        }
        try (Project project = new Project(text.append("]}").toString())) {
            Floor[] floors = project.getFloors();
            check(floors.length == 3000 && floors[2999].designs[0].id == 2999, "all floors");
        }
    }

    interface Maker<T> {
        T make() throws Exception;
    }

    interface Caller<T> {
        void call(T object) throws Exception;
    }

    static final int ROUNDS = 3000;

    /**
     * For each class with a native handle: one thread calls in a loop while another closes.
     * Nothing may crash, and every call that begins after close has returned throws
     * IllegalStateException.
     */
    static void closeWhileCalling() throws Exception {
        OkHttpClient client = new OkHttpClient();
        try (OkHttpDownloader downloader = new OkHttpDownloader(client);
                FloorplanRenderer shower = new FloorplanRenderer(downloader);
                Project home = new Project(TWO_FLOORS)) {
            race("Project", () -> new Project(TWO_FLOORS), Project::getFloors);
            race("Project.Design", () -> home.findDesign(4), shower::setDesign);
            race("FloorplanRenderer", () -> new FloorplanRenderer(downloader),
                    r -> r.needsRender());
            race("OverviewCameraController", OverviewCameraController::new,
                    c -> c.getViewDistance());
            race("WalkthroughCameraController", WalkthroughCameraController::new,
                    c -> c.setPosition(1, 2));
            race("OkHttpDownloader", () -> new OkHttpDownloader(client),
                    d -> new FloorplanRenderer(d).close());
        }
        client.dispatcher().executorService().shutdown();
    }

    static <T extends NativeObject> void race(String name, Maker<T> maker, Caller<T> caller)
            throws Exception {
        for (int round = 0; round < ROUNDS; ++round) {
            T object = maker.make();
            AtomicBoolean closed = new AtomicBoolean();
            AtomicReference<Throwable> fault = new AtomicReference<>();
            CountDownLatch calling = new CountDownLatch(1);
            Thread thread =
                    new Thread(() -> callUntilClosed(object, caller, closed, calling, fault));
            thread.start();
            calling.await();
            // Close at another point of the caller's loop each round.
            int spins = ThreadLocalRandom.current().nextInt(2000);
            for (int spin = 0; spin < spins; ++spin) Thread.yield();
            object.close();
            closed.set(true);
            thread.join();
            if (fault.get() != null) {
                throw new AssertionError(name + ", round " + round, fault.get());
            }
        }
        System.out.println(name + ": " + ROUNDS + " rounds");
    }

    static <T> void callUntilClosed(T object, Caller<T> caller, AtomicBoolean closed,
            CountDownLatch calling, AtomicReference<Throwable> fault) {
        try {
            while (true) {
                boolean afterClose = closed.get();
                try {
                    caller.call(object);
                } catch (IllegalStateException expected) {
                    return;
                } finally {
                    calling.countDown();
                }
                if (afterClose) throw new AssertionError("a call after close went through");
            }
        } catch (Throwable other) {
            fault.set(other);
        }
    }
}
