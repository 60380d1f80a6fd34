import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Objects;

/** The checks of the Java test cases: a failed check throws, and the case's main exits 1. */
final class Check {
    private Check() {}

    static void that(boolean condition, String what) {
        if (!condition)
            throw new AssertionError(what);
    }

    static void equal(Object expected, Object actual, String what) {
        if (!Objects.equals(expected, actual))
            throw new AssertionError(what + ": expected <" + expected + "> but was <" + actual + ">");
    }

    /** A library of this file name is mapped into the process. */
    static boolean mapped(String file) throws IOException {
        return Files.readAllLines(Path.of("/proc/self/maps")).stream().anyMatch(line -> line.endsWith("/" + file));
    }

    /** The number of threads of the process. */
    static int threads() {
        String[] tasks = new File("/proc/self/task").list();
        return tasks == null ? -1 : tasks.length;
    }

    /**
     * Waits until the process has no more threads than {@code start}: a joined Java thread may
     * still be leaving the kernel's list for a moment. Fails after 30 s.
     */
    static void threadsBackTo(int start) throws InterruptedException {
        long deadline = System.nanoTime() + 30_000_000_000L;
        while (threads() > start && System.nanoTime() < deadline)
            Thread.sleep(10);
        that(threads() <= start, "thread count back at " + start + ", now " + threads());
    }

    /** Runs one case; any failure ends the virtual machine with exit code 1. */
    static void run(String name, ThrowingRunnable body) {
        try {
            body.run();
        } catch (Throwable failure) {
            System.err.println(name + " FAILED");
            failure.printStackTrace();
            System.exit(1);
        }
    }

    interface ThrowingRunnable {
        void run() throws Exception;
    }
}
