import com.korvandel.ziraravuverazev.renderer.OverviewCameraController;
import com.korvandel.ziraravuverazev.renderer.WalkthroughCameraController;
import com.korvandel.ziraravuverazev.util.NativeLogging;
import java.util.LinkedHashMap;
import java.util.Map;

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
        controller.translateOffset(1, 2);
        check(controller.getViewRotation() == 30, "rotation");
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
}
